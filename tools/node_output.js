// Standard output and error of a renderer under node, written synchronously:
// node's own console writes to a pipe asynchronously, and whatever is still
// queued when the program ends its process would be lost.
Module['print'] = Module['printErr'] = undefined;
(function () {
    var fs = require('fs');
    function writer(fd) {
        return function (text) {
            var bytes = Buffer.from(text + '\n');
            for (var at = 0; at < bytes.length;) {
                try {
                    at += fs.writeSync(fd, bytes, at, bytes.length - at);
                } catch (e) {
                    if (e.code !== 'EAGAIN') throw e;
                }
            }
        };
    }
    Module['print'] = writer(1);
    Module['printErr'] = writer(2);
})();
