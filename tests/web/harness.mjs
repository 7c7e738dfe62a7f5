// What the page's tests and the measuring tool share: the browser to drive,
// the page's static server, the native renderer's pictures to compare the
// page's canvas with, and the record of a test's checks.
import { chromium } from 'playwright-core';
import { execFile, spawn } from 'node:child_process';
import { accessSync, constants, readFileSync } from 'node:fs';
import { delimiter, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// The Chromium to drive: SCATTER_CHROMIUM, else chromium on PATH.
export function findChromium() {
    if (process.env.SCATTER_CHROMIUM) return process.env.SCATTER_CHROMIUM;
    for (const dir of (process.env.PATH ?? '').split(delimiter))
        for (const name of ['chromium', 'chromium-browser'])
            try {
                accessSync(join(dir, name), constants.X_OK);
                return join(dir, name);
            } catch { /* not here */ }
    throw new Error('no chromium on PATH (or set SCATTER_CHROMIUM)');
}

// That Chromium, headless, on a fresh profile in folder `profile`, with a
// page of `viewport` ({ width, height }); `device` may add the context's
// hasTouch, isMobile, deviceScaleFactor, reducedMotion, or `ratio`: a real
// device pixel ratio for the whole browser (emulated ratios lay the page out
// in CSS pixels and scale the result, which no real screen does), with the
// window at the viewport's size and no viewport emulation.
export function launchChromium(profile, viewport, device = {}) {
    const { ratio, ...options } = device;
    const sized = ratio ? [`--force-device-scale-factor=${ratio}`,
                           `--window-size=${viewport.width},${viewport.height}`] : [];
    return chromium.launchPersistentContext(profile, {
        executablePath: findChromium(),
        headless: true,
        // The sandbox needs a user that is not root; as root it cannot start.
        chromiumSandbox: process.getuid?.() !== 0,
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', ...sized],
        viewport: ratio ? null : viewport,
        acceptDownloads: true,
        ...options,
    });
}

// web/serve.mjs started on `port` (a free one by default); resolves to the
// process and the page's URL.
export function startServer(siteDir, port = '0') {
    return new Promise((resolve, reject) => {
        const server = spawn(process.execPath, [join(here, '../../web/serve.mjs'), siteDir, port],
                             { stdio: ['ignore', 'pipe', 'inherit'] });
        let out = '';
        server.stdout.on('data', (chunk) => {
            out += chunk;
            const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
            if (m) resolve({ server, url: m[1] });
        });
        server.on('exit', (code) => reject(new Error(`the server ended with ${code}: ${out}`)));
    });
}

// Picture `k` of the native renderer NATIVE_DIR/BUILD-render: its line, its
// pixels in order, the screen size and the palette (from the PNG it writes,
// as `prefix`1.png, whose palette is the program's).
export function nativePicture(nativeDir, prefix, build, clock, adapter, passes, k) {
    return new Promise((resolve, reject) => {
        execFile(join(nativeDir, `${build}-render`),
                 ['--clock', clock, '--adapter', adapter, '--passes', String(passes),
                  '--pictures', String(k), '--pixels', '--png', prefix],
                 { maxBuffer: 1 << 30 }, (error, out) => {
            if (error) return reject(error);
            const lines = out.trim().split('\n');
            const [, maxX, maxY] = /^screen (\d+) (\d+)/.exec(lines[0]).map(Number);
            const pictures = [];
            let pixels = [];
            for (const line of lines.slice(1)) {
                if (line.startsWith('picture ')) {
                    pictures.push({ line, pixels });
                    pixels = [];
                } else {
                    pixels.push(line.split(' ').map(Number));
                }
            }
            const png = readFileSync(`${prefix}1.png`);
            const at = png.indexOf('PLTE');
            const palette = [];
            for (let i = 0; i < png.readUInt32BE(at - 4); i += 3)
                palette.push([png[at + 4 + i], png[at + 5 + i], png[at + 6 + i]]);
            resolve({ width: maxX + 1, height: maxY + 1, palette, ...pictures[k - 1] });
        });
    });
}

// How many pixels of `shown` ({ width, height, data: RGBA }) are not the
// native picture after its first `n` points (black, then the points in
// order, a later point covering an earlier one; points off the screen are
// not drawn), and where the first of them is; every pixel when the sizes
// differ.
export function differingPixels(native, n, shown) {
    const { width, height } = native;
    if (shown.width !== width || shown.height !== height) return { count: width * height, first: null };
    const index = new Uint8Array(width * height);
    for (const [x, y, colour] of native.pixels.slice(0, n))
        if (x >= 0 && y >= 0 && x < width && y < height) index[y * width + x] = colour;
    let count = 0, first = null;
    const d = shown.data;
    for (let p = 0; p < index.length; ++p) {
        const [r, g, b] = native.palette[index[p]];
        if (d[4 * p] !== r || d[4 * p + 1] !== g || d[4 * p + 2] !== b || d[4 * p + 3] !== 255) {
            if (first === null) first = `(${p % width}, ${Math.floor(p / width)})`;
            ++count;
        }
    }
    return { count, first };
}

// The checks of one test run: check(ok, what) prints and records one,
// waitFor(page, test, what, timeout, arg) waits for `test` to hold in the
// page (a failed check when it does not within `timeout` ms), and finish()
// prints how many failed and ends the process, with 1 if any did.
export function makeChecks(defaultTimeout) {
    const failures = [];
    function check(ok, what) {
        if (!ok) failures.push(what);
        console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
        return ok;
    }
    async function waitFor(page, test, what, timeout = defaultTimeout, arg = null) {
        try {
            await page.waitForFunction(test, arg, { timeout });
            return true;
        } catch {
            return check(false, `${what} (timed out)`);
        }
    }
    function finish() {
        console.log(failures.length ? `${failures.length} checks failed` : 'all checks passed');
        process.exit(failures.length ? 1 : 0);
    }
    return { check, waitFor, finish };
}
