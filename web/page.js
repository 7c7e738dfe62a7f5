// The page: the bar's settings (or the address's), starting a program on the
// canvas, its picture line and messages, the address that reproduces a run,
// the controls (for touch as for keys), full screen, saving the screen, and
// the screen placed in device pixels.
'use strict';

(function () {
    const $ = (id) => document.getElementById(id);
    // canvas: the program's screen at the mode's size (hidden); view: what
    // the page shows of it, at the frame's size in device pixels.
    const bar = $('bar'), canvas = $('screen'), view = $('view'), frame = $('frame');
    const stage = $('stage'), controls = $('controls');
    // The view draws through an OffscreenCanvas where there is one: its
    // frames go to the compositor without a frame of the whole page.
    const surface = view.transferControlToOffscreen?.() ?? view;
    const pictureLine = $('picture'), message = $('message'), ignored = $('ignored');

    const builds = ['scatter', 'scatter87'];
    const names = ['build', 'clock', 'passes', 'adapter', 'pace'];

    // What the device has, for the help line: keys, taps, or both.
    const touch = matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
    const keyboard = matchMedia('(any-pointer: fine)').matches || !touch;
    const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)').matches;
    const flashing = 'the screen flashes when pictures are short: a pass limit of 1 at max ' +
        'shows thousands of pictures a second';

    function show(text, isError) {
        message.textContent = text;
        message.classList.toggle('error', !!isError);
    }

    // --- values quoted and settings checked as the programs do ---

    // The programs' own rules, from the program's module loaded without
    // running it: a value in a message (escaped, cut after 60 characters),
    // and what is wrong with a setting's value. ask(call, ...texts) hands
    // `call` each text (bytes) as its address and size, 0-terminated, and
    // gives back the text the call returns.
    let asker = null;
    function module() {
        asker ??= loadProgram('scatter')
            .then((create) => create({ noInitialRun: true, print() {}, printErr() {} }))
            .then((m) => (call, ...texts) => {
                const places = texts.map((bytes) => {
                    const at = m._malloc(bytes.length + 1);
                    m.HEAPU8.set(bytes, at);
                    m.HEAPU8[at + bytes.length] = 0;
                    return at;
                });
                const answer = m.UTF8ToString(call(m, ...places.flatMap((at, i) => [at, texts[i].length])));
                for (const at of places) m._free(at);
                return answer;
            });
        asker.catch(() => { asker = null; });
        return asker;
    }
    const utf8 = new TextEncoder();
    const bytesOfValue = (value) => typeof value === 'string' ? utf8.encode(value) : value;

    async function quoted(value) {
        const bytes = bytesOfValue(value);
        try {
            const ask = await module();
            return ask((m, at, size) => m._scatter_web_quoted(at, size), bytes);
        } catch {
            // Without the module: the value's printable ASCII only, cut.
            const text = Array.from(bytes.slice(0, 60), (b) => b >= 32 && b < 127 && b !== 34 && b !== 92
                ? String.fromCharCode(b) : `\\x${b.toString(16).toUpperCase().padStart(2, '0')}`).join('');
            return `"${text}"${bytes.length > 60 ? `... (${bytes.length} bytes)` : ''}`;
        }
    }

    // What is wrong with `value` (text, or bytes that are not UTF-8) for the
    // setting `name`; '' when the program takes it. The build is the page's
    // own choice of program; the other settings' rules are the module's.
    // Without the module every value passes: starting the program then says
    // that it could not be loaded.
    async function settingError(name, value) {
        if (name === 'build') return builds.includes(value) ? '' : `build must be ${builds.join(' or ')}`;
        let ask;
        try {
            ask = await module();
        } catch {
            return '';
        }
        return ask((m, nameAt, _, valueAt, size) => m._scatter_web_setting_error(nameAt, valueAt, size),
            utf8.encode(name), bytesOfValue(value));
    }

    // --- the screen in device pixels ---

    // The 4:3 rectangle that fills a room of device pixels, as the desktop
    // programs place their picture: as wide as the room allows at that shape,
    // the other side rounded to the nearest pixel.
    function fitShape(roomWidth, roomHeight) {
        let width = roomWidth, height = roomHeight;
        if (roomWidth * 3 >= roomHeight * 4) width = Math.min(roomWidth, Math.floor((roomHeight * 8 + 3) / 6));
        else height = Math.min(roomHeight, Math.floor((roomWidth * 6 + 4) / 8));
        return { width: Math.max(1, width), height: Math.max(1, height) };
    }

    // The largest whole factors (one across, one down) that fit `room`
    // device pixels, with the shape nearest to 4:3; null when none does.
    function wholeScale(width, height, roomWidth, roomHeight) {
        for (let x = Math.floor(roomWidth / width); x >= 1; --x) {
            const ideal = (x * width * 3) / (4 * height);
            const tries = [Math.round(ideal), Math.floor(ideal), Math.ceil(ideal)];
            if (x === 1) for (let y = Math.floor(ideal); y >= 1; --y) tries.push(y);
            for (const y of tries)
                if (y >= 1 && y * height <= roomHeight) return { x, y };
        }
        return null;
    }

    // The screen cells each of `shown` cells shows, along one side of `cells`
    // screen cells: [from[i], to[i]). Enlarged, one cell each, the one under
    // the shown cell's centre (nearest neighbour: blocks of equal size, or
    // differing by one); reduced, every screen cell it covers.
    function axisMap(cells, shown) {
        const from = new Int32Array(shown), to = new Int32Array(shown);
        for (let i = 0; i < shown; ++i) {
            if (shown >= cells) {
                from[i] = Math.floor(((2 * i + 1) * cells) / (2 * shown));
                to[i] = from[i] + 1;
            } else {
                from[i] = Math.floor((i * cells) / shown);
                to[i] = Math.min(cells, Math.max(from[i] + 1, Math.ceil(((i + 1) * cells) / shown)));
            }
        }
        // first[s]: the first shown cell whose screen cells end after s;
        // after[s]: the first that starts at s or later (s = 0 .. cells).
        const first = new Int32Array(cells + 1), after = new Int32Array(cells + 1);
        for (let s = 0, a = 0, b = 0; s <= cells; ++s) {
            while (a < shown && to[a] <= s) ++a;
            while (b < shown && from[b] < s) ++b;
            first[s] = a;
            after[s] = b;
        }
        return { from, to, first, after };
    }

    // Whether the screen is shown by whole factors only (every pixel the same
    // size, the shape near 4:3) rather than at 4:3 as large as fits: the
    // user's choice, kept for the next visit.
    const wholeKey = 'scatter.wholeFactors';
    let wholeFactors = false;
    try {
        wholeFactors = localStorage.getItem(wholeKey) === '1';
    } catch { /* no storage: the choice lasts as long as the page */ }

    let room = null;   // the view's size in device pixels, as the browser has it
    let placed = null; // where the screen is in the view, and how it maps
    let shownImage = null; // the view's picture rectangle, as drawn so far

    // Puts the screen in the view, centred (black bars elsewhere): at 4:3 as
    // large as fits, or by the largest whole factors that fit when those are
    // chosen (and at 4:3 where even 1x does not fit). Each screen pixel is a
    // block of device pixels; reduced below the screen's own size, each shown
    // pixel is the brightest of those it covers, so that every lit pixel
    // stays lit.
    function place() {
        if (!room) return;
        const [roomWidth, roomHeight] = room;
        if (surface.width !== roomWidth || surface.height !== roomHeight) {
            surface.width = roomWidth;
            surface.height = roomHeight;
        }
        const whole = wholeScale(canvas.width, canvas.height, roomWidth, roomHeight);
        const scale = wholeFactors ? whole : null;
        const { width, height } = scale ? { width: scale.x * canvas.width, height: scale.y * canvas.height }
            : fitShape(roomWidth, roomHeight);
        placed = { screenWidth: canvas.width, screenHeight: canvas.height, width, height, scale, room,
                   left: Math.floor((roomWidth - width) / 2), top: Math.floor((roomHeight - height) / 2),
                   columns: axisMap(canvas.width, width), rows: axisMap(canvas.height, height) };
        shownImage = new ImageData(width, height);
        new Uint32Array(shownImage.data.buffer).fill(0xFF000000); // opaque black
        const context = surface.getContext('2d', { alpha: false });
        context.fillStyle = '#000';
        context.fillRect(0, 0, roomWidth, roomHeight);
        draw(0, 0, canvas.width, canvas.height);
        const factor = Math.max(2, whole?.x ?? 2);
        $('save-large').textContent = `Save PNG ×${factor}`;
        $('save-large').dataset.factor = factor;
        window.scatterPlaced = placed;
    }

    // The screen's rectangle (x, y, w, h) into the view, from the program's
    // own picture (`screenImage`, as the program last put it).
    let screenImage = null;
    function draw(x, y, w, h) {
        if (!placed || !screenImage?.data.length) return; // nothing drawn yet: the view is black
        const { columns, rows, width } = placed;
        const i0 = columns.first[x], i1 = columns.after[Math.min(x + w, placed.screenWidth)];
        const j0 = rows.first[y], j1 = rows.after[Math.min(y + h, placed.screenHeight)];
        if (i1 <= i0 || j1 <= j0) return;
        const data = screenImage.data, stride = screenImage.width;
        const source = new Uint32Array(data.buffer, data.byteOffset, data.length >> 2);
        const out = new Uint32Array(shownImage.data.buffer);
        const { from: cx, to: cxEnd } = columns, { from: ry, to: ryEnd } = rows;
        const enlarged = placed.width >= placed.screenWidth && placed.height >= placed.screenHeight;
        for (let j = j0; j < j1; ++j) {
            const o = j * width;
            if (j > j0 && ry[j] === ry[j - 1] && ryEnd[j] === ryEnd[j - 1]) {
                out.copyWithin(o + i0, o - width + i0, o - width + i1); // the same screen rows
            } else if (enlarged) {
                const s = ry[j] * stride;
                for (let i = i0; i < i1; ++i) out[o + i] = source[s + cx[i]];
            } else {
                for (let i = i0; i < i1; ++i) {
                    let best = -1, pixel = 0;
                    for (let sy = ry[j]; sy < ryEnd[j]; ++sy)
                        for (let sx = cx[i], s = sy * stride; sx < cxEnd[i]; ++sx) {
                            const p = source[s + sx];
                            const light = (p & 255) * 3 + ((p >> 8) & 255) * 6 + ((p >> 16) & 255);
                            if (light > best) best = light, pixel = p;
                        }
                    out[o + i] = pixel | 0xFF000000;
                }
            }
        }
        surface.getContext('2d', { alpha: false })
            .putImageData(shownImage, placed.left, placed.top, i0, j0, i1 - i0, j1 - j0);
    }

    // The view's size in device pixels as the browser lays it out, so that
    // one canvas pixel is one device pixel at any ratio and zoom: the
    // browser's own figure where it gives one that fits the ratio, else the
    // element's edges rounded to device pixels.
    function measure(entry) {
        const ratio = window.devicePixelRatio || 1;
        const r = view.getBoundingClientRect();
        const snapped = [Math.round(r.right * ratio) - Math.round(r.left * ratio),
                         Math.round(r.bottom * ratio) - Math.round(r.top * ratio)];
        const size = entry?.devicePixelContentBoxSize?.[0];
        room = size && Math.abs(size.inlineSize - snapped[0]) <= 1 && Math.abs(size.blockSize - snapped[1]) <= 1
            ? [size.inlineSize, size.blockSize] : snapped;
        place();
    }
    const observer = new ResizeObserver(([entry]) => measure(entry));
    try {
        observer.observe(view, { box: 'device-pixel-content-box' });
    } catch {
        observer.observe(view);
    }
    // The ratio changes with the zoom and between screens.
    (function watchRatio() {
        matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
            .addEventListener('change', () => { measure(null); watchRatio(); }, { once: true });
    })();

    // --- the settings ---

    // The bar's settings, or the first error (its value quoted).
    async function readBar() {
        const settings = { build: $('build').value, adapter: $('adapter').value };
        for (const name of ['clock', 'passes', 'pace']) {
            const value = $(name).value.trim();
            if (value !== '') settings[name] = value;
        }
        for (const name of names)
            if (settings[name] !== undefined) {
                const error = await settingError(name, settings[name]);
                if (error) return { error: `${error}, not ${await quoted(settings[name])}` };
            }
        return { settings };
    }

    // The bytes a part of the address stands for: %-escapes as bytes, any
    // other character in UTF-8. A '+' is itself, not a space: the page's own
    // links escape both, and a '+' typed by hand is a sign (passes=+5).
    function bytesOf(text) {
        const out = [];
        for (let i = 0; i < text.length;) {
            const hex = text[i] === '%' ? text.slice(i + 1, i + 3) : '';
            if (/^[0-9A-Fa-f]{2}$/.test(hex)) {
                out.push(parseInt(hex, 16));
                i += 3;
            } else {
                const character = String.fromCodePoint(text.codePointAt(i));
                out.push(...utf8.encode(character));
                i += character.length;
            }
        }
        return Uint8Array.from(out);
    }
    const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
    const textOf = (bytes) => {
        try {
            return strictUtf8.decode(bytes);
        } catch {
            return null; // not UTF-8: no setting's value
        }
    };

    // The address's settings (an empty value is the default), the names it
    // has that are no setting (or a setting again), and the first bad value;
    // null when it has no settings at all.
    async function readAddress() {
        const parts = location.search.replace(/^\?/, '').split('&').filter((p) => p !== '');
        if (parts.length === 0) return null;
        const settings = {}, seen = new Set(), unknown = [];
        let error = '';
        for (const part of parts) {
            const at = part.indexOf('=');
            const nameBytes = bytesOf(at < 0 ? part : part.slice(0, at));
            const valueBytes = bytesOf(at < 0 ? '' : part.slice(at + 1));
            const name = textOf(nameBytes);
            if (!names.includes(name) || seen.has(name)) {
                unknown.push(await quoted(nameBytes));
                continue;
            }
            seen.add(name);
            const value = textOf(valueBytes);
            if (value === '') continue;
            const bad = await settingError(name, value ?? valueBytes);
            if (bad) error ||= `${bad}, not ${await quoted(valueBytes)}`;
            else settings[name] = value;
        }
        return { settings, unknown, error, known: seen.size };
    }

    function putOnBar(settings) {
        $('build').value = settings.build ?? 'scatter';
        $('adapter').value = settings.adapter ?? 'vga';
        for (const name of ['clock', 'passes', 'pace']) $(name).value = settings[name] ?? '';
    }

    // The local time of day now, to hundredths.
    function now() {
        const t = new Date();
        const two = (n) => String(n).padStart(2, '0');
        return `${two(t.getHours())}:${two(t.getMinutes())}:${two(t.getSeconds())}.` +
            two(Math.floor(t.getMilliseconds() / 10));
    }

    // This page with `settings` in its address.
    function addressOf(settings) {
        const query = names.filter((n) => settings[n] !== undefined)
            .map((n) => `${n}=${encodeURIComponent(settings[n]).replace(/%3A/g, ':').replace(/%24/g, '$')}`);
        return `${location.pathname}?${query.join('&')}`;
    }

    // --- the programs ---

    const loading = {};
    function loadProgram(build) {
        if (!loading[build])
            loading[build] = new Promise((resolve, reject) => {
                const script = document.createElement('script');
                script.src = `${build}.js`;
                script.onload = () => resolve(window[`create_${build}`]);
                script.onerror = () => {
                    delete loading[build];
                    script.remove();
                    reject(new Error(`${build}.js could not be loaded`));
                };
                document.head.appendChild(script);
            });
        return loading[build];
    }

    function showPicture(record) {
        record.lineShown = performance.now();
        if (record === window.scatterRun) pictureLine.textContent = record.picture ?? '';
    }

    // What the device offers while a program runs.
    function help() {
        const keys = 'Esc, q or Q ends, f full screen, any other key ends the picture';
        if (keyboard && touch) return `${keys}; a tap on the picture ends it too`;
        if (touch) return 'a tap on the picture ends it; the buttons below quit, break or start again';
        return keys;
    }

    const runningText = (build, clock) =>
        `${build}, clock ${clock}: running (${help()})${reducedMotion ? `; note: ${flashing}` : ''}`;

    // The lines above the screen keep the height that a picture line and the
    // message of a running program take at this width, so that the screen
    // below does not move as they change and wrap (on a phone they take a
    // few lines each). Longer messages (an error, the program's own text)
    // still grow them.
    const lines = $('lines');
    const probe = lines.cloneNode(true);
    probe.removeAttribute('id');
    for (const e of probe.querySelectorAll('[id]')) e.removeAttribute('id');
    probe.removeAttribute('role');
    probe.querySelector('.message').removeAttribute('role');
    probe.setAttribute('aria-hidden', 'true');
    probe.classList.add('probe');
    probe.querySelector('.picture').textContent = 'picture 9999 A=FFFFFFFFFFFF B=FFFFFFFFFFFF ' +
        'C=FFFFFFFFFFFF mean=FFFFFFFFFFFF zoom=FFFFFFFFFFFF colour=15 points=9999999';
    probe.querySelector('.message').textContent = runningText('scatter87', '00:00:00.00');
    lines.after(probe);
    let linesWidth = null;
    new ResizeObserver(() => {
        const width = lines.getBoundingClientRect().width;
        if (width === linesWidth) return;
        linesWidth = width;
        lines.style.minHeight = `${probe.getBoundingClientRect().height}px`;
    }).observe(lines);

    let running = null; // the program on the canvas, until it ends
    let runs = 0;

    // The page's record of the run, for the tests and for measuring.
    window.scatterRun = { state: 'idle' };

    function updateControls() {
        const state = window.scatterRun.state;
        const live = state === 'running';
        for (const id of ['next', 'quit', 'break']) $(id).disabled = !live;
        // Once the program has ended its screen is cleared: nothing to save.
        $('save').disabled = $('save-large').disabled = !live;
        $('copy').disabled = state === 'idle';
    }

    async function start(settings) {
        running?.stop?.();
        running = null;
        screenImage = null;
        const run = ++runs;
        const clock = settings.clock ?? now();
        const used = { ...settings, clock };
        history.replaceState(null, '', addressOf(used));
        const record = window.scatterRun = {
            state: 'loading', settings: used, started: performance.now(), text: '',
            firstPicture: null, code: null, firstLines: [], lineShown: 0,
        };
        updateControls();
        pictureLine.textContent = '';
        show(`${used.build}, clock ${clock}: loading`);
        let create;
        try {
            create = await loadProgram(used.build);
        } catch (e) {
            record.state = 'failed';
            updateControls();
            show(e.message, true);
            return;
        }
        if (run !== runs) return;
        const env = { SCATTER_CLOCK: clock };
        if (used.adapter) env.SCATTER_ADAPTER = used.adapter;
        if (used.pace) env.SCATTER_PACE = used.pace;
        show(runningText(used.build, clock));
        record.state = 'running';
        updateControls();
        view.focus({ preventScroll: true });
        const module = {
            canvas,
            keyTarget: document,
            takesKey,
            arguments: used.passes !== undefined ? [used.passes] : [],
            preRun: [(m) => Object.assign(m.ENV, env)],
            print: (text) => console.log(text),
            printErr: (text) => console.warn(text),
            onText: (text) => {
                record.text += text;
            },
            onPut: (x, y, w, h, image) => {
                screenImage = image;
                if (placed?.screenWidth !== canvas.width || placed?.screenHeight !== canvas.height) place();
                else draw(x, y, w, h);
            },
            // Every present's line is kept; the page shows it once a second
            // and whenever a picture begins, always with a present. A change
            // of the line costs the browser a frame of the whole page (some
            // milliseconds of its processes' time, more than a present of
            // the canvas): once a second is enough to read the count by.
            onPicture: (line) => {
                const number = line.slice(0, line.indexOf(' A='));
                const shownNumber = record.picture?.slice(0, record.picture.indexOf(' A='));
                record.picture = line;
                if (record.firstPicture === null && !/ points=0$/.test(line))
                    record.firstPicture = performance.now();
                // Each picture's first line (of the first few hundred): what
                // a test compares with the renderers' pictures.
                if (number !== shownNumber && record.firstLines.length < 500) record.firstLines.push(line);
                if (number !== shownNumber || performance.now() - record.lineShown >= 1000) showPicture(record);
            },
            onAbort: (what) => {
                if (run !== runs) return;
                record.state = 'failed';
                running = null;
                updateControls();
                show(`the program failed: ${what}`, true);
            },
            onEnd: (code) => {
                if (run !== runs) return;
                showPicture(record);
                record.state = 'ended';
                record.code = code;
                running = null;
                updateControls();
                const said = record.text.replace(/\s+$/, '');
                show(`${said ? said + '\n' : ''}ended, exit code ${code}`, code !== 0);
                if (!document.fullscreenElement) $('start').focus();
            },
        };
        running = module; // its stop() is there as soon as it is created
        try {
            await create(module);
        } catch (e) {
            if (run !== runs) return;
            record.state = 'failed';
            running = null;
            updateControls();
            show(`the program could not start: ${e.message ?? e}`, true);
        }
    }

    async function startFromBar() {
        const { settings, error } = await readBar();
        if (error) return show(error, true);
        ignored.hidden = true;
        start(settings);
    }

    bar.addEventListener('submit', (e) => {
        e.preventDefault();
        startFromBar();
    });

    // --- keys, taps and the controls ---

    // Whether the program sees a key event: not Tab (it moves between the
    // controls), not what a form field or a focused button takes, not f
    // (full screen).
    function takesKey(e) {
        if (e.key === 'Tab' || isFullScreenKey(e)) return false;
        const target = e.target instanceof Element ? e.target : null;
        if (target?.closest('input, select, textarea, [contenteditable]')) return false;
        if (target?.closest('button, a[href]') && (e.key === 'Enter' || e.key === ' ')) return false;
        return true;
    }
    const isFullScreenKey = (e) => e.key === 'f' && !e.ctrlKey && !e.altKey && !e.metaKey;

    const press = (code, key, modifiers) => {
        if (window.scatterRun.state === 'running') running?.press?.(code, key, modifiers);
    };
    $('next').addEventListener('click', () => press('Space', ' '));
    $('quit').addEventListener('click', () => press('KeyQ', 'q'));
    $('break').addEventListener('click', () => press('Pause', 'Pause', { ctrlKey: true }));
    $('again').addEventListener('click', startFromBar);

    function toggleFullScreen() {
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        else stage.requestFullscreen?.().catch((e) => show(`full screen is not available: ${e.message}`, true));
    }
    $('fullscreen').addEventListener('click', toggleFullScreen);
    document.addEventListener('keydown', (e) => {
        if (isFullScreenKey(e) && !e.repeat &&
            !(e.target instanceof Element && e.target.closest('input, select, textarea'))) {
            e.preventDefault();
            toggleFullScreen();
        }
    });

    // Full screen shows only the picture; the controls come with a tap or a
    // pointer move and fade after a few seconds (not while one has focus).
    let fadeTimer = null;
    const controlsFaded = () => !!document.fullscreenElement && controls.classList.contains('faded');
    function showControls() {
        controls.classList.remove('faded');
        stage.classList.remove('still');
        clearTimeout(fadeTimer);
        fadeTimer = setTimeout(() => {
            // Not while a control has the keyboard's focus.
            if (document.fullscreenElement && !controls.querySelector(':focus-visible')) {
                controls.classList.add('faded');
                stage.classList.add('still');
            }
        }, 3000);
    }
    document.addEventListener('fullscreenchange', () => {
        const full = !!document.fullscreenElement;
        $('fullscreen').textContent = full ? 'Leave full screen' : 'Full screen';
        if (full) showControls();
        else controls.classList.remove('faded'), stage.classList.remove('still');
    });
    stage.addEventListener('pointermove', (e) => {
        if (document.fullscreenElement && e.pointerType === 'mouse') showControls();
    });
    controls.addEventListener('focusin', showControls);

    // A tap or a click on the picture is any other key: the picture ends.
    // In full screen with the controls faded, it brings them back instead.
    frame.addEventListener('click', () => {
        if (controlsFaded()) return showControls();
        if (document.fullscreenElement) showControls();
        press('Space', ' ');
    });

    // Whole pixels: the screen by whole factors only, or at 4:3 as large as
    // it fits (the default); the choice is kept for the next visit.
    const showWholeChoice = () => $('whole').setAttribute('aria-pressed', String(wholeFactors));
    $('whole').addEventListener('click', () => {
        wholeFactors = !wholeFactors;
        try {
            localStorage.setItem(wholeKey, wholeFactors ? '1' : '0');
        } catch { /* kept for this page only */ }
        showWholeChoice();
        place();
    });
    showWholeChoice();

    // --- saving the screen ---

    const savedNames = new Set();
    function pictureName(build, suffix) {
        const t = new Date();
        const two = (n) => String(n).padStart(2, '0');
        const stem = `${build}-${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-` +
            `${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}${suffix}`;
        // A second picture within the same second gets -2, -3, ...
        let name = `${stem}.png`;
        for (let n = 2; savedNames.has(name); ++n) name = `${stem}-${n}.png`;
        savedNames.add(name);
        return name;
    }
    function save(factor) {
        const build = window.scatterRun.settings?.build ?? 'scatter';
        let source = canvas;
        if (factor > 1) {
            source = document.createElement('canvas');
            source.width = canvas.width * factor;
            source.height = canvas.height * factor;
            const context = source.getContext('2d', { alpha: false });
            context.imageSmoothingEnabled = false;
            context.drawImage(canvas, 0, 0, source.width, source.height);
        }
        const name = pictureName(build, factor > 1 ? `-x${factor}` : '');
        source.toBlob((blob) => {
            if (!blob) return show(`could not save the screen as ${name}`, true);
            const a = document.createElement('a');
            a.href = URL.createObjectURL(blob);
            a.download = name;
            a.click();
            setTimeout(() => URL.revokeObjectURL(a.href), 60000);
            window.scatterSaved = name;
        }, 'image/png');
    }
    $('save').addEventListener('click', () => save(1));
    $('save-large').addEventListener('click', () => save(Number($('save-large').dataset.factor)));

    // --- the link ---

    $('copy').addEventListener('click', async () => {
        const address = location.href;
        const copy = $('copy');
        try {
            await navigator.clipboard.writeText(address);
            copy.textContent = 'Link copied ✓';
        } catch {
            copy.textContent = 'Not copied: the address bar has the link';
        }
        clearTimeout(copy.timer);
        copy.timer = setTimeout(() => { copy.textContent = 'Copy link'; }, 4000);
    });

    // --- start-up ---

    place();
    updateControls();
    (async () => {
        const fromAddress = await readAddress();
        if (fromAddress?.unknown.length) {
            ignored.textContent = `Ignored in the address: ${fromAddress.unknown.join(', ')}`;
            ignored.hidden = false;
        }
        if (fromAddress?.error) {
            // Its good settings wait on the bar, beside the one to mend.
            putOnBar(fromAddress.settings);
            show(`This address has a bad setting: ${fromAddress.error}.`, true);
        } else if (fromAddress?.known) {
            putOnBar(fromAddress.settings);
            const settings = { build: 'scatter', ...fromAddress.settings };
            if (reducedMotion)
                show(`The address's settings are on the bar: press Start to run them. Note: ${flashing}.`);
            else
                start(settings);
        } else {
            show(`Choose a program and press Start.${reducedMotion ? ` Note: ${flashing}.` : ''}`);
        }
    })();
})();
