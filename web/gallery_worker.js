// The gallery's web worker: the first pictures of clocks drawn by the
// viewer built for wasm (scatter-gallery.js, scatter87-gallery.js), each
// sent back with its measures and its thumbnail (a PNG a quarter of the
// screen's size), so that the page never waits for a picture.
'use strict';

const modules = {};
async function viewer(build, passes) {
    const key = `${build}/${passes}`;
    if (!modules[key]) {
        modules[key] = (async () => {
            importScripts(`${build}-gallery.js`);
            const create = build === 'scatter' ? self.create_scatter_gallery : self.create_scatter87_gallery;
            const m = await create();
            if (m._GalleryStart(passes) !== 0) throw new Error(`${build} cannot start`);
            return m;
        })();
    }
    return modules[key];
}

// A thumbnail pixel shows the last lit pixel of its 4 x 4 block: the points
// are sparse, and averaging would lose them.
const Shrink = 4;
function thumbnail(m, screen, width, height) {
    const palette = new Uint32Array(m.HEAPU32.buffer, m._GalleryPalette(), 16).slice();
    const w = width / Shrink, h = height / Shrink;
    const rgba = new Uint8ClampedArray(w * h * 4);
    for (let y = 0; y < h; ++y)
        for (let x = 0; x < w; ++x) {
            let colour = 0;
            for (let dy = 0; dy < Shrink; ++dy)
                for (let dx = 0; dx < Shrink; ++dx) {
                    const c = screen[(y * Shrink + dy) * width + x * Shrink + dx];
                    if (c !== 0) colour = c;
                }
            const rgb = palette[colour], at = (y * w + x) * 4;
            rgba[at] = rgb >>> 16 & 255;
            rgba[at + 1] = rgb >>> 8 & 255;
            rgba[at + 2] = rgb & 255;
            rgba[at + 3] = 255;
        }
    return new ImageData(rgba, w, h);
}

// The measures of the picture last drawn, from its PictureRow.
function measures(m) {
    const at = m._GalleryRow();
    const view = new DataView(m.HEAPU8.buffer, at, 40);
    const lit = view.getUint32(4, true), symmetric = view.getUint32(12, true);
    const left = view.getInt16(16, true), top = view.getInt16(18, true);
    const right = view.getInt16(20, true), bottom = view.getInt16(22, true);
    const area = lit > 0 ? (right - left + 1) * (bottom - top + 1) : 0;
    return {
        lit, offscreen: view.getUint32(8, true), colours: view.getUint16(24, true),
        fill: area > 0 ? lit / area : 0, symmetry: lit > 0 ? symmetric / lit : 0,
        box: lit > 0 ? [left, top, right, bottom] : null,
        signature: view.getBigUint64(32, true).toString(16).padStart(16, '0'),
    };
}

// One job at a time: a new one ends the one before between two pictures.
let job = 0;
self.onmessage = async (event) => {
    const { id, pictures, passes } = event.data;
    job = id;
    try {
        for (const { build, clock } of pictures) {
            if (job !== id) return;
            const m = await viewer(build, passes);
            const at = m._GalleryDraw(clock);
            if (at === 0) throw new Error(`${build} ended at ${clock}`);
            const width = m._GalleryWidth(), height = m._GalleryHeight();
            const screen = new Uint8Array(m.HEAPU8.buffer, at, width * height);
            const image = thumbnail(m, screen, width, height);
            const canvas = new OffscreenCanvas(image.width, image.height);
            canvas.getContext('2d').putImageData(image, 0, 0);
            const png = await canvas.convertToBlob({ type: 'image/png' });
            if (job !== id) return;
            self.postMessage({ id, build, clock, ...measures(m), png });
            // Lets a new job's message in between two pictures.
            await new Promise((resolve) => setTimeout(resolve, 0));
        }
        self.postMessage({ id, done: true });
    } catch (error) {
        self.postMessage({ id, error: String(error) });
    }
};
