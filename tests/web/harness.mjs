// What the page's test and the measuring tool share: the browser to drive
// and the page's static server.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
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
