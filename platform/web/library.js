// The page's side of the web back end (see page.h), linked into the program
// with --js-library. The page gives the program, when it creates it:
//   canvas          the <canvas> to draw on
//   keyTarget       the element whose key events are the keyboard
//   onText(text)    the text the program writes
//   onPicture(line) the picture being drawn, as the renderers print it
//   onEnd(code)     the program has ended with this exit code
//   onPut(x, y, width, height, image)  (optional) that part of the canvas
//                   changed; `image` is the program's whole picture
//   takesKey(event) (optional) false for a key event the program must not see
// and may call on the created program press(code, key, modifiers) to type a
// key as if it came from the keyboard (code and key as KeyboardEvent has
// them, modifiers { ctrlKey, shiftKey, altKey }) and stop() to end it
// without a word. While document.hidden is true the program sleeps and its
// clock stands still.

mergeInto(LibraryManager.library, {
    // The USB HID usage id (keyboard page) of a KeyboardEvent.code, the
    // names of the UI Events code table; 0 for a key the PC keyboard table
    // does not know.
    $ScatterHid: {
        usageOf: function (code) {
            var table = ScatterHid.table;
            if (!table) {
                table = ScatterHid.table = {};
                var runs = [
                    [0x1E, 'Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 ' +
                           'Enter Escape Backspace Tab Space Minus Equal BracketLeft BracketRight ' +
                           'Backslash IntlHash Semicolon Quote Backquote Comma Period Slash CapsLock ' +
                           'F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 PrintScreen ScrollLock Pause ' +
                           'Insert Home PageUp Delete End PageDown ArrowRight ArrowLeft ArrowDown ' +
                           'ArrowUp NumLock NumpadDivide NumpadMultiply NumpadSubtract NumpadAdd ' +
                           'NumpadEnter Numpad1 Numpad2 Numpad3 Numpad4 Numpad5 Numpad6 Numpad7 ' +
                           'Numpad8 Numpad9 Numpad0 NumpadDecimal IntlBackslash ContextMenu'],
                    [0x67, 'NumpadEqual'],
                    [0xE0, 'ControlLeft ShiftLeft AltLeft MetaLeft ControlRight ShiftRight ' +
                           'AltRight MetaRight'],
                ];
                for (var letter = 0; letter < 26; ++letter)
                    table['Key' + String.fromCharCode(65 + letter)] = 0x04 + letter;
                runs.forEach(function (run) {
                    run[1].split(' ').forEach(function (name, i) { table[name] = run[0] + i; });
                });
            }
            return table[code] || 0;
        },
    },

    $ScatterPage__deps: ['$ScatterHid'],
    $ScatterPage__postset: 'ScatterPage.attach();',
    $ScatterPage: {
        keys: [],
        context: null,
        image: null,
        ended: false,
        waker: null,       // wakes the program's current sleep early, or null
        hiddenSince: null, // the page's time the page was hidden at, or null
        hiddenTotal: 0,    // the time it spent hidden before that
        // The program's clock: the page's, less the time the page was hidden.
        now: function () {
            var hidden = ScatterPage.hiddenSince !== null ? performance.now() - ScatterPage.hiddenSince : 0;
            return performance.now() - ScatterPage.hiddenTotal - hidden;
        },
        onVisibility: function () {
            if (document.hidden) {
                if (ScatterPage.hiddenSince === null) ScatterPage.hiddenSince = performance.now();
            } else if (ScatterPage.hiddenSince !== null) {
                ScatterPage.hiddenTotal += performance.now() - ScatterPage.hiddenSince;
                ScatterPage.hiddenSince = null;
                if (ScatterPage.waker) ScatterPage.waker();
            }
        },
        // Suspends the program until `wake` is called (by a frame, a timer or
        // a key) while the page is shown, or later once it is shown again.
        sleep: function (start) {
            return Asyncify.handleSleep(function (wakeUp) {
                var done = false;
                var wake = function () {
                    if (done || ScatterPage.ended || document.hidden) return;
                    done = true;
                    ScatterPage.waker = null;
                    try {
                        wakeUp();
                    } catch (e) {
                        if (e !== 'unwind') throw e;
                    }
                };
                ScatterPage.waker = wake;
                start(wake);
            });
        },
        // Key events, queued as they come and taken once a frame. The left
        // and right Alt keys are told apart by their own presses.
        attach: function () {
            var target = Module['keyTarget'];
            if (!target) return;
            var rightAlt = false, leftAlt = false;
            var modifiers = function (e) {
                var altGraph = e.getModifierState && e.getModifierState('AltGraph');
                return (e.shiftKey ? 1 : 0) |
                    (e.ctrlKey && !altGraph ? 2 : 0) |
                    (leftAlt && e.altKey && !altGraph ? 4 : 0) |
                    ((rightAlt && e.altKey) || altGraph ? 8 : 0) |
                    (e.metaKey ? 16 : 0) |
                    (e.getModifierState && e.getModifierState('CapsLock') ? 32 : 0) |
                    (e.getModifierState && e.getModifierState('NumLock') ? 64 : 0);
            };
            // A key event (or the page's own stand-in for one) to the program.
            var deliver = function (e, down) {
                if (ScatterPage.ended) return false;
                if (e.code === 'AltLeft') leftAlt = down;
                if (e.code === 'AltRight') rightAlt = down;
                var usage = ScatterHid.usageOf(e.code);
                if (!usage) return false;
                var text = 0;
                if (down && e.key.length >= 1 && e.key.length <= 2) {
                    var codePoint = e.key.codePointAt(0);
                    if (String.fromCodePoint(codePoint) === e.key) text = codePoint;
                }
                ScatterPage.keys.push([usage, modifiers(e), text, down ? 1 : 0, e.repeat ? 1 : 0]);
                // A sleeping program wakes for it, after this event.
                if (ScatterPage.waker) setTimeout(ScatterPage.waker, 0);
                return true;
            };
            var onKey = function (e, down) {
                if (Module['takesKey'] && !Module['takesKey'](e)) return;
                if (!deliver(e, down)) return;
                // The browser's own shortcuts stay (reload, full screen,
                // developer tools, anything with the system key); every
                // other key belongs to the program.
                if (!e.metaKey && e.code !== 'F5' && e.code !== 'F11' && e.code !== 'F12')
                    e.preventDefault();
            };
            Module['press'] = function (code, key, modifiers) {
                var e = Object.assign({ code: code, key: key, repeat: false, shiftKey: false,
                                        ctrlKey: false, altKey: false, metaKey: false }, modifiers);
                deliver(e, true);
                deliver(e, false);
            };
            ScatterPage.onKeyDown = function (e) { onKey(e, true); };
            ScatterPage.onKeyUp = function (e) { onKey(e, false); };
            target.addEventListener('keydown', ScatterPage.onKeyDown);
            target.addEventListener('keyup', ScatterPage.onKeyUp);
            document.addEventListener('visibilitychange', ScatterPage.onVisibility);
            ScatterPage.onVisibility();
            Module['stop'] = function () { ScatterPage.detach(); };
        },
        detach: function () {
            ScatterPage.ended = true;
            var target = Module['keyTarget'];
            if (target && ScatterPage.onKeyDown) {
                target.removeEventListener('keydown', ScatterPage.onKeyDown);
                target.removeEventListener('keyup', ScatterPage.onKeyUp);
            }
            document.removeEventListener('visibilitychange', ScatterPage.onVisibility);
        },
        // Unwinds the program's stack without an error: emscripten takes
        // 'unwind' as the normal way out of main.
        stopRunning: function () {
            throw 'unwind';
        },
    },

    scatter_page_open__deps: ['$ScatterPage'],
    scatter_page_open: function (width, height) {
        var canvas = Module['canvas'];
        canvas.width = width;
        canvas.height = height;
        ScatterPage.context = canvas.getContext('2d', { alpha: false });
        ScatterPage.image = null;
    },

    scatter_page_put__deps: ['$ScatterPage'],
    scatter_page_put: function (rgba, stride, rows, x, y, width, height) {
        if (!ScatterPage.context) return;
        var image = ScatterPage.image;
        if (!image || image.width !== stride || image.height !== rows ||
            image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba) {
            image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, stride * rows * 4),
                                  stride, rows);
            ScatterPage.image = image;
        }
        ScatterPage.context.putImageData(image, 0, 0, x, y, width, height);
        if (Module['onPut']) Module['onPut'](x, y, width, height, image);
    },

    scatter_page_wait_frame__deps: ['$ScatterPage'],
    scatter_page_wait_frame: function () {
        return ScatterPage.sleep(function (wake) { requestAnimationFrame(wake); });
    },

    scatter_page_wait_until__deps: ['$ScatterPage'],
    scatter_page_wait_until: function (when) {
        return ScatterPage.sleep(function (wake) {
            setTimeout(wake, Math.max(0, when - ScatterPage.now()));
        });
    },

    scatter_page_now__deps: ['$ScatterPage'],
    scatter_page_now: function () {
        return ScatterPage.now();
    },

    scatter_page_take_keys__deps: ['$ScatterPage'],
    scatter_page_take_keys: function () {
        var keys = ScatterPage.keys;
        ScatterPage.keys = [];
        for (var i = 0; i < keys.length; ++i)
            Module['_scatter_web_key'](keys[i][0], keys[i][1], keys[i][2], keys[i][3], keys[i][4]);
    },

    scatter_page_text: function (text, size) {
        var out = '';
        for (var i = 0; i < size; ++i) out += String.fromCharCode(HEAPU8[text + i]);
        if (Module['onText']) Module['onText'](out);
    },

    scatter_page_picture: function (line) {
        if (Module['onPicture']) Module['onPicture'](UTF8ToString(line));
    },

    scatter_page_end__deps: ['$ScatterPage'],
    scatter_page_end: function (code) {
        ScatterPage.detach();
        if (Module['onEnd']) Module['onEnd'](code);
        ScatterPage.stopRunning();
    },
});
