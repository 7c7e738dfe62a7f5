// The page: the bar's settings (or the address's), starting a program on the
// canvas, its picture line and messages, the link that reproduces a run, and
// the canvas kept at 4:3 as large as the page allows.
'use strict';

(function () {
    const $ = (id) => document.getElementById(id);
    const bar = $('bar'), canvas = $('screen'), stage = $('stage');
    const pictureLine = $('picture'), message = $('message'), link = $('link');

    const builds = ['scatter', 'scatter87'];
    const adapters = Array.from($('adapter').options, (o) => o.value);
    const names = ['build', 'clock', 'passes', 'adapter', 'pace'];

    // Each setting's rule, as the programs read it; an error text or ''.
    const rules = {
        build: (v) => builds.includes(v) ? '' : `build must be ${builds.join(' or ')}`,
        adapter: (v) => adapters.includes(v) ? '' : `adapter must be one of ${adapters.join(', ')}`,
        clock: (v) => {
            const m = /^(\d\d):(\d\d):(\d\d)\.(\d\d)$/.exec(v);
            return m && +m[1] <= 23 && +m[2] <= 59 && +m[3] <= 59 ? ''
                : 'clock must be HH:MM:SS.hh (for instance 13:45:30.25), or empty for now';
        },
        // The pass limit as the command line takes it: decimal, or
        // hexadecimal after a $, with an optional sign.
        passes: (v) => /^[+-]?(\$[0-9A-Fa-f]{1,8}|[0-9]{1,10})$/.test(v) ? ''
            : 'passes must be a whole number (decimal, or hexadecimal after $), or empty for 12',
        // A number as every setting takes one: decimal digits only, leading
        // zeros allowed, within its range.
        pace: (v) => v === 'max' || (/^[0-9]+$/.test(v) && +v >= 1 && +v <= 100000000) ? ''
            : 'pace must be points per second (1 to 100000000) or max, or empty for 5000',
    };

    function show(text, isError) {
        message.textContent = text;
        message.classList.toggle('error', !!isError);
    }

    // --- the canvas at 4:3, letterboxed, in whole CSS pixels ---

    function fit() {
        const width = Math.max(1, Math.min(stage.clientWidth, Math.floor(stage.clientHeight * 4 / 3)));
        canvas.style.width = `${width}px`;
        canvas.style.height = `${Math.floor(width * 3 / 4)}px`;
    }
    new ResizeObserver(fit).observe(stage);

    // --- the settings ---

    // The bar's settings, or the first error.
    function readBar() {
        const settings = { build: $('build').value, adapter: $('adapter').value };
        for (const name of ['clock', 'passes', 'pace']) {
            const value = $(name).value.trim();
            if (value !== '') settings[name] = value;
        }
        for (const name of names)
            if (settings[name] !== undefined) {
                const error = rules[name](settings[name]);
                if (error) return { error };
            }
        return { settings };
    }

    // The address's settings, or the first error; null when it has none.
    function readAddress() {
        const query = new URLSearchParams(location.search);
        if ([...query.keys()].length === 0) return null;
        const settings = {};
        for (const [name, value] of query) {
            if (!names.includes(name))
                return { error: `unknown setting "${name}": the address takes ${names.join(', ')}` };
            const error = rules[name](value);
            if (error) return { error: `${error}, not "${value}"` };
            settings[name] = value;
        }
        return { settings };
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
                    reject(new Error(`${build}.js could not be loaded`));
                };
                document.head.appendChild(script);
            });
        return loading[build];
    }

    function showPicture(record) {
        clearTimeout(record.lineTimer);
        record.lineTimer = null;
        if (record === window.scatterRun) pictureLine.textContent = record.picture ?? '';
    }

    let running = null; // the program on the canvas, until it ends
    let runs = 0;

    // The page's record of the run, for the tests and for measuring.
    window.scatterRun = { state: 'idle' };

    async function start(settings) {
        running?.stop?.();
        running = null;
        const run = ++runs;
        const clock = settings.clock ?? now();
        const used = { ...settings, clock };
        link.href = addressOf(used);
        link.hidden = false;
        const record = window.scatterRun = {
            state: 'loading', settings: used, started: performance.now(), text: '',
            firstPicture: null, code: null,
        };
        pictureLine.textContent = '';
        show(`${used.build}, clock ${clock}: loading`);
        let create;
        try {
            create = await loadProgram(used.build);
        } catch (e) {
            record.state = 'failed';
            show(e.message, true);
            return;
        }
        if (run !== runs) return;
        const env = { SCATTER_CLOCK: clock };
        if (used.adapter) env.SCATTER_ADAPTER = used.adapter;
        if (used.pace) env.SCATTER_PACE = used.pace;
        show(`${used.build}, clock ${clock}: running (Esc, q or Q ends, any other key ends the picture)`);
        record.state = 'running';
        canvas.focus();
        const module = {
            canvas,
            keyTarget: canvas,
            arguments: used.passes !== undefined ? [used.passes] : [],
            preRun: [(m) => Object.assign(m.ENV, env)],
            print: (text) => console.log(text),
            printErr: (text) => console.warn(text),
            onText: (text) => {
                record.text += text;
            },
            // Every frame's line is kept; the page shows it a few times a
            // second and whenever a picture begins (laying the text out at
            // every frame costs more than the drawing).
            onPicture: (line) => {
                const number = line.slice(0, line.indexOf(' A='));
                const shownNumber = record.picture?.slice(0, record.picture.indexOf(' A='));
                record.picture = line;
                if (record.firstPicture === null && !/ points=0$/.test(line))
                    record.firstPicture = performance.now();
                if (number !== shownNumber) showPicture(record);
                else if (!record.lineTimer)
                    record.lineTimer = setTimeout(() => showPicture(record), 250);
            },
            onAbort: (what) => {
                if (run !== runs) return;
                record.state = 'failed';
                running = null;
                show(`the program failed: ${what}`, true);
            },
            onEnd: (code) => {
                if (run !== runs) return;
                showPicture(record);
                record.state = 'ended';
                record.code = code;
                running = null;
                const said = record.text.replace(/\s+$/, '');
                show(`${said ? said + '\n' : ''}ended, exit code ${code}`, code !== 0);
                $('start').focus();
            },
        };
        running = module; // its stop() is there as soon as it is created
        try {
            await create(module);
        } catch (e) {
            if (run !== runs) return;
            record.state = 'failed';
            running = null;
            show(`the program could not start: ${e.message ?? e}`, true);
        }
    }

    bar.addEventListener('submit', (e) => {
        e.preventDefault();
        const { settings, error } = readBar();
        if (error) return show(error, true);
        start(settings);
    });
    canvas.addEventListener('pointerdown', () => canvas.focus());

    fit();
    const fromAddress = readAddress();
    if (fromAddress?.error) {
        show(`This address has a bad setting: ${fromAddress.error}.`, true);
    } else if (fromAddress) {
        putOnBar(fromAddress.settings);
        start({ build: 'scatter', ...fromAddress.settings });
    } else {
        show('Choose a program and press Start.');
    }
})();
