// The gallery: the first pictures of the second or the minute around a
// clock as thumbnails, drawn by the wasm viewer in a web worker, sortable by
// the atlas's measures; each opens its picture on the page. With the day's
// best pictures from `scatter-atlas export` (atlas.json) when the site has
// them.
'use strict';
(() => {
    const $ = (id) => document.getElementById(id);
    const Passes = 12;
    const measureNames = {
        lit: 'lit pixels', offscreen: 'points off screen', fill: 'fill of the box',
        symmetry: 'symmetry', colours: 'colours',
    };

    const two = (n) => String(n).padStart(2, '0');
    const clockText = (c) => `${two(Math.floor(c / 360000))}:${two(Math.floor(c / 6000) % 60)}:` +
        `${two(Math.floor(c / 100) % 60)}.${two(c % 100)}`;
    // HH:MM:SS.hh (hundredths optional) to hundredths of the day, or null.
    function parseClock(text) {
        const m = /^(\d{1,2}):(\d{1,2}):(\d{1,2})(?:\.(\d{1,2}))?$/.exec(text.trim());
        if (!m) return null;
        const [h, mi, s] = [Number(m[1]), Number(m[2]), Number(m[3])];
        const hs = m[4] === undefined ? 0 : Number(m[4].padEnd(2, '0'));
        if (h > 23 || mi > 59 || s > 59) return null;
        return ((h * 60 + mi) * 60 + s) * 100 + hs;
    }
    function now() {
        const t = new Date();
        return ((t.getHours() * 60 + t.getMinutes()) * 60 + t.getSeconds()) * 100;
    }

    // One grid of thumbnails fed by a worker of its own.
    class Grid {
        constructor(element, onProgress) {
            this.element = element;
            this.onProgress = onProgress;
            this.worker = new Worker('gallery_worker.js');
            this.worker.onmessage = (event) => this.received(event.data);
            this.id = 0;
            this.items = [];
            this.sortBy = 'clock';
        }
        show(pictures) {
            ++this.id;
            for (const item of this.items) URL.revokeObjectURL(item.url);
            this.items = [];
            this.total = pictures.length;
            this.element.replaceChildren();
            this.worker.postMessage({ id: this.id, pictures, passes: Passes });
            this.onProgress?.(0, this.total, false);
        }
        received(data) {
            if (data.id !== this.id) return;
            if (data.error) return this.onProgress?.(this.items.length, this.total, true, data.error);
            if (data.done) return this.onProgress?.(this.items.length, this.total, true);
            const url = URL.createObjectURL(data.png);
            const link = document.createElement('a');
            link.className = 'thumb';
            link.href = `index.html?build=${data.build}&clock=${clockText(data.clock)}&passes=${Passes}`;
            link.title = `${clockText(data.clock)} ${data.build}: ${data.lit} lit, ` +
                `${data.offscreen} off screen, fill ${data.fill.toFixed(3)}, ` +
                `symmetry ${data.symmetry.toFixed(3)}, ${data.colours} colours`;
            const image = document.createElement('img');
            image.src = url;
            image.width = 160;
            image.height = 120;
            image.alt = `the picture of ${clockText(data.clock)}, ${data.build}`;
            image.loading = 'lazy';
            const caption = document.createElement('span');
            caption.textContent = `${clockText(data.clock)} ${data.build}`;
            link.append(image, document.createElement('br'), caption);
            const item = { ...data, url, link, order: this.items.length };
            delete item.png;
            link.dataset.clock = clockText(data.clock);
            link.dataset.build = data.build;
            this.items.push(item);
            this.place(item);
            this.onProgress?.(this.items.length, this.total, false);
        }
        key(item) {
            return this.sortBy === 'clock' ? -item.order : item[this.sortBy];
        }
        // Into its place in the order chosen (highest first), the focus and
        // the page's scroll left as they are.
        place(item) {
            const k = this.key(item);
            const after = this.items.find((other) => other !== item && other.link.isConnected &&
                this.key(other) < k);
            this.element.insertBefore(item.link, after ? after.link : null);
        }
        sort(by) {
            this.sortBy = by;
            const sorted = [...this.items].sort((a, b) => this.key(b) - this.key(a));
            this.element.append(...sorted.map((item) => item.link));
        }
    }

    const status = $('status');
    const grid = new Grid($('grid'), (done, total, finished, error) => {
        status.textContent = error ? `could not draw the pictures: ${error}`
            : finished ? `${done} pictures` : `drawing ${done} of ${total} pictures…`;
        window.galleryDone = finished;
    });

    function pictures(build, from, count) {
        const list = [];
        for (const b of build === 'both' ? ['scatter', 'scatter87'] : [build])
            for (let c = from; c < from + count; ++c) list.push({ build: b, clock: c });
        return list;
    }

    function showFromBar() {
        const clock = $('clock').value.trim() === '' ? now() : parseClock($('clock').value);
        if (clock === null) {
            status.textContent = `the clock is HH:MM:SS.hh, not "${$('clock').value.slice(0, 60)}"`;
            return;
        }
        const minute = $('span').value === 'minute';
        const from = minute ? clock - clock % 6000 : clock - clock % 100;
        $('clock').value = clockText(clock);
        $('grid-title').textContent = `The ${minute ? 'minute' : 'second'} from ${clockText(from)}`;
        const query = `?build=${$('build').value}&clock=${clockText(clock)}&span=${$('span').value}` +
            `&sort=${$('sort').value}`;
        history.replaceState(null, '', `${location.pathname}${query}`);
        grid.sort($('sort').value);
        grid.show(pictures($('build').value, from, minute ? 6000 : 100));
    }

    // The address's settings, those of the bar once shown.
    const address = new URLSearchParams(location.search);
    if (['scatter', 'scatter87', 'both'].includes(address.get('build'))) $('build').value = address.get('build');
    if (address.get('clock')) $('clock').value = address.get('clock');
    if (['second', 'minute'].includes(address.get('span'))) $('span').value = address.get('span');
    if (address.get('sort') in measureNames) $('sort').value = address.get('sort');

    $('bar').addEventListener('submit', (event) => {
        event.preventDefault();
        showFromBar();
    });
    $('sort').addEventListener('change', () => {
        grid.sort($('sort').value);
        best?.sort($('sort').value);
    });
    showFromBar();

    // The day's best pictures, when the site has the atlas's list.
    let best = null;
    fetch('atlas.json').then((r) => (r.ok ? r.json() : null)).then((list) => {
        if (!list || !list.best) return;
        best = new Grid($('best-grid'));
        const by = $('best-by');
        for (const name of Object.keys(list.best)) by.add(new Option(measureNames[name] ?? name, name));
        const showBest = () => best.show(list.best[by.value].map((p) => ({
            build: p.build, clock: parseClock(p.clock),
        })));
        by.addEventListener('change', showBest);
        $('best').hidden = false;
        showBest();
    }).catch(() => {});
})();
