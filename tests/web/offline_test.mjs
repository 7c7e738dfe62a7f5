// The page installable and offline, in headless Chromium, on a copy of the
// site folder served by web/serve.mjs:
//   node offline_test.mjs SITE_DIR NATIVE_BUILD_DIR
// - the service worker's list is every file of the site, and the icons are
//   the package's;
// - Chromium finds the page installable (manifest, icons, worker);
// - once opened, the page opens again with the network off and the server
//   gone, runs both programs and draws the native renderer's pixels;
// - a new build (a changed file, its new worker) replaces the copy, and a
//   worker whose files do not match their digests (a rebuild half done)
//   leaves the copy as it was.
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { differingPixels, launchChromium, nativePicture, startServer } from './harness.mjs';

const [siteDir, nativeDir] = process.argv.slice(2);
if (!siteDir || !nativeDir) {
    console.error('usage: node offline_test.mjs SITE_DIR NATIVE_BUILD_DIR');
    process.exit(2);
}
const makeWorker = join(dirname(fileURLToPath(import.meta.url)), '../../web/make_worker.mjs');
const workerCode = join(dirname(makeWorker), 'service_worker.js');

const failures = [];
function check(ok, what) {
    if (!ok) failures.push(what);
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    return ok;
}

// The list the site's worker was made from.
function workerBuild(site) {
    const text = readFileSync(join(site, 'service_worker.js'), 'utf8');
    return JSON.parse(/^const build = (.*);$/m.exec(text)[1]);
}

function filesUnder(folder) {
    return readdirSync(folder, { recursive: true, withFileTypes: true })
        .filter((e) => e.isFile()).map((e) => relative(folder, join(e.parentPath ?? e.path, e.name)));
}

// Opens the page with these settings (reloading when it is there already)
// and checks that once it draws, its canvas is the first N points of
// picture K of the native renderer, K and N as its picture line says.
async function checkDraws(page, what, build, clock, adapter, passes) {
    const query = `?build=${build}&clock=${clock}&adapter=${adapter}&passes=${passes}`;
    try {
        await page.goto(new URL(query, base).href);
        await page.waitForFunction(() => / points=[1-9]/.test(window.scatterRun?.picture ?? ''), null,
                                   { timeout: 15000 });
    } catch (e) {
        return check(false, `${what}: ${build} draws (${e.message.split('\n')[0]})`);
    }
    await page.waitForTimeout(300);
    const shown = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        return { width: canvas.width, height: canvas.height, data: Array.from(data), line: window.scatterRun.picture };
    });
    const m = /^picture (\d+) (.*) points=(\d+)$/.exec(shown.line);
    if (!check(m, `${what}: the picture line reads "${shown.line}"`)) return false;
    const k = Number(m[1]), n = Number(m[3]);
    const native = await nativePicture(nativeDir, join(scratch, `${build}-${adapter}-`),
                                       build, clock, adapter, passes, k);
    const differing = differingPixels(native, n, shown).count;
    return check(native.line.startsWith(`picture ${k} ${m[2]} `) && n > 0 && differing === 0,
                 `${what}: ${build} ${adapter} draws the renderer's picture ${k} after ${n} points` +
                 (differing ? ', but the pixels differ' : ''));
}

// The page's copies: their names, whether a worker controls the page, and
// the last 16 bytes of `file` in each copy (as text, latin1).
function copyState(page, file) {
    return page.evaluate(async (file) => {
        const names = await caches.keys();
        const ends = await Promise.all(names.map(async (name) => {
            const response = await (await caches.open(name)).match(new URL(file, location.href).href);
            return response ? String.fromCharCode(...new Uint8Array(await response.arrayBuffer()).slice(-16))
                : null;
        }));
        return { names, ends, controlled: !!navigator.serviceWorker.controller };
    }, file);
}

// Waits until the page is controlled by a worker whose copy is `version`,
// with no other copy left.
async function waitForCopy(page, version, what) {
    let state;
    for (const started = Date.now(); Date.now() - started < 20000; await page.waitForTimeout(200)) {
        state = await copyState(page, 'index.html');
        if (state.controlled && state.names.length === 1 && state.names[0].endsWith(` ${version}`))
            return check(true, `${what}: the page's copy is version ${version}, and only that`);
    }
    return check(false, `${what}: the copy becomes version ${version}: ${JSON.stringify(state.names)}`);
}

// The site is served from a folder of the server's, as a page often is: its
// worker must keep to that folder, the page's own scope.
let server = null, base = null;
async function serve(port) {
    const started = await startServer(served, port);
    server = started.server;
    base = new URL('app/', started.url).href;
}
function stopServer() {
    return new Promise((resolve) => {
        server.once('exit', resolve);
        server.kill();
    });
}

// Goes offline: the network off for the browser, and the server gone, so
// that nothing can come from it.
async function goOffline(context) {
    await context.setOffline(true);
    await stopServer();
}

const scratch = mkdtempSync(join(tmpdir(), 'scatter-offline-'));
const served = join(scratch, 'served');
const site = join(served, 'app');
cpSync(siteDir, site, { recursive: true });

// --- the files ---

const first = workerBuild(site);
const listed = first.files.map(([file]) => file).sort();
const present = filesUnder(site).filter((f) => f !== 'service_worker.js').sort();
check(JSON.stringify(listed) === JSON.stringify(present),
      `the worker keeps every file of the site: ${listed.join(' ')}`);
for (const file of ['index.html', 'page.js', 'scatter.wasm', 'scatter87.wasm', 'manifest.webmanifest'])
    check(listed.includes(file), `the worker keeps ${file}`);
const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
for (const icon of manifest.icons) {
    const png = readFileSync(join(site, icon.src));
    const size = `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`;
    check(size === icon.sizes && listed.includes(icon.src), `the manifest's icon ${icon.src} is ${size} and kept`);
}
// The same tool and picture as the package's icon: equal at a size both have.
const packaged = join(nativeDir, 'data/icons/32x32/scatter.png');
check(Buffer.compare(readFileSync(packaged), readFileSync(join(site, 'icons/32x32/scatter.png'))) === 0,
      `the page's 32x32 icon is the package's (${packaged})`);

// --- the browser ---

await serve('0');
const port = new URL(base).port;
const context = await launchChromium(join(scratch, 'profile'), { width: 1000, height: 700 });
try {
    const page = context.pages()[0] ?? await context.newPage();
    page.on('pageerror', (e) => check(false, `no error on the page: ${e.message}`));

    await page.goto(base);
    await waitForCopy(page, first.version, 'first visit');
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.scope);
    check(scope === base, `the worker's scope is the page's folder: ${scope}`);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
          `Chromium finds the page installable: ${JSON.stringify(installabilityErrors)}`);
    const { errors } = await cdp.send('Page.getAppManifest');
    check(errors.length === 0, `the manifest has no errors: ${JSON.stringify(errors)}`);
    await checkDraws(page, 'online', 'scatter87', '13:45:30.25', 'ega', 12);

    await goOffline(context);
    check(await page.evaluate(() => fetch('manifest.webmanifest').then(() => 'fetched', () => 'no network'))
          === 'fetched', 'offline: the manifest comes from the copy');
    await checkDraws(page, 'offline, reloaded', 'scatter87', '13:45:30.25', 'ega', 12);
    // scatter was never loaded online: its files come from the copy too.
    await checkDraws(page, 'offline', 'scatter', '08:15:00.50', 'cga', 12);
    await page.goto(base);
    check((await page.locator('#message').textContent()).length > 0 &&
          await page.evaluate(() => window.scatterRun.state) === 'idle', 'offline: the bare page opens');
    const icon = await page.evaluate(async () => {
        const r = await fetch('icons/192x192/scatter.png');
        return `${r.status} ${(await r.arrayBuffer()).byteLength}`;
    });
    check(icon.startsWith('200 '), `offline: the icon comes from the copy (${icon})`);

    // A new build: one program's wasm changed (a custom section added,
    // which changes no code), the worker made again as the build makes it.
    // Online, the next visit takes it.
    const section = Buffer.from('\x04nextbuild 2', 'latin1');
    appendFileSync(join(site, 'scatter.wasm'), Buffer.concat([Buffer.from([0, section.length]), section]));
    execFileSync(process.execPath, [makeWorker, workerCode, site, ...first.files.map(([f]) => f)]);
    const second = workerBuild(site);
    check(second.version !== first.version, `a new build is a new version: ${second.version}`);
    await serve(port);
    await context.setOffline(false);
    await page.goto(base);
    await waitForCopy(page, second.version, 'after a new build');
    const kept = await copyState(page, 'scatter.wasm');
    check(kept.ends.length === 1 && kept.ends[0].endsWith('nextbuild 2'),
          `the copy has the new build's scatter.wasm: ${JSON.stringify(kept.ends)}`);
    await goOffline(context);
    await checkDraws(page, 'offline, new build', 'scatter', '08:15:00.50', 'cga', 12);

    // A rebuild half done: the new worker lists a page.css the server no
    // longer has. It is not installed, and the copy stays whole.
    appendFileSync(join(site, 'page.css'), '\n/* a third build */\n');
    execFileSync(process.execPath, [makeWorker, workerCode, site, ...first.files.map(([f]) => f)]);
    appendFileSync(join(site, 'page.css'), '\n/* a fourth build, half made */\n');
    await serve(port);
    await context.setOffline(false);
    await page.goto(base);
    const outcome = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const worker = registration.installing ?? registration.waiting;
        if (!worker) return 'no new worker';
        if (worker.state === 'redundant') return worker.state;
        return new Promise((resolve) => worker.addEventListener('statechange', () => {
            if (worker.state === 'redundant' || worker.state === 'activated') resolve(worker.state);
        }));
    });
    check(outcome === 'redundant', `a worker whose files do not match is discarded: ${outcome}`);
    await waitForCopy(page, second.version, 'after a rebuild half done');
} catch (e) {
    check(false, `the test runs to its end: ${e.message.split('\n')[0]}`);
} finally {
    await context.close();
    server.kill();
    rmSync(scratch, { recursive: true, force: true });
}
console.log(failures.length ? `${failures.length} checks failed` : 'all checks passed');
process.exit(failures.length ? 1 : 0);
