// A static file server for the web page, on localhost only:
//   node web/serve.mjs FOLDER [PORT]
// PORT 0 (the default) takes a free port. Prints the page's address when it
// listens; serves GET and HEAD of files inside FOLDER and nothing else.
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';

const [folder, portText = '0'] = process.argv.slice(2);
const port = Number(portText);
if (!folder || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.mjs FOLDER [PORT]');
    process.exit(2);
}
const root = resolve(folder);
const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon', '.txt': 'text/plain; charset=utf-8', '.json': 'application/json',
};

function fail(response, status, text) {
    response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end(`${text}\n`);
}

const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD')
        return fail(response, 405, 'method not allowed');
    let path;
    try {
        path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
        return fail(response, 400, 'bad request');
    }
    let file = resolve(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) return fail(response, 404, 'not found');
    try {
        let info = await fs.stat(file);
        if (info.isDirectory()) {
            if (!path.endsWith('/')) {
                response.writeHead(301, { Location: `${path}/` });
                return response.end();
            }
            file = join(file, 'index.html');
            info = await fs.stat(file);
        }
        if (!info.isFile()) return fail(response, 404, 'not found');
        response.writeHead(200, {
            'Content-Type': types[extname(file)] ?? 'application/octet-stream',
            'Content-Length': info.size,
            'Cache-Control': 'no-cache',
        });
        if (request.method === 'HEAD') return response.end();
        createReadStream(file).pipe(response);
    } catch {
        fail(response, 404, 'not found');
    }
});
server.listen(port, '127.0.0.1', () => {
    console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
});
