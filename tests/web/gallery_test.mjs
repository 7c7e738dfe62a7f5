// The gallery in headless Chromium, served by web/serve.mjs on a free port:
//   node gallery_test.mjs SITE_DIR NATIVE_BUILD_DIR [CLOCK]
// - the second around a clock drawn at random (printed, so that a failure
//   can be replayed by giving it), both builds: every thumbnail is the
//   native renderer's picture shrunk as the gallery shrinks it (each 4 x 4
//   block the last lit pixel of its rows), with the native picture's lit
//   pixels in its title; sorting by lit puts them in that order; each opens
//   its picture on the page;
// - on a phone, a tap on a thumbnail while the minute's 6000 pictures are
//   being drawn opens the page at once; a keyboard reaches the thumbnails
//   with Tab and opens one with Enter; the day's best pictures of an
//   atlas.json are shown;
// With SCATTER_PAGE_SHOTS=FOLDER it keeps its screenshots there.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, makeChecks, nativePicture, startServer } from './harness.mjs';
import { randomClock } from './clocks.mjs';

const [siteDir, nativeDir, givenClock] = process.argv.slice(2);
if (!siteDir || !nativeDir) {
    console.error('usage: node gallery_test.mjs SITE_DIR NATIVE_BUILD_DIR [CLOCK]');
    process.exit(2);
}

const { check, waitFor, finish } = makeChecks(60000);

const shots = process.env.SCATTER_PAGE_SHOTS;
if (shots) mkdirSync(shots, { recursive: true });
async function shot(page, name) {
    if (shots) writeFileSync(join(shots, `${name}.png`), await page.screenshot());
}

// The native picture shrunk as the gallery shrinks it, as RGBA.
function nativeThumbnail(native) {
    const { width, height } = native;
    const index = new Uint8Array(width * height);
    for (const [x, y, colour] of native.pixels)
        if (x >= 0 && y >= 0 && x < width && y < height) index[y * width + x] = colour & 15;
    const w = width / 4, h = height / 4, rgba = new Uint8Array(w * h * 4);
    let lit = 0;
    for (const c of index) lit += c !== 0;
    for (let y = 0; y < h; ++y)
        for (let x = 0; x < w; ++x) {
            let colour = 0;
            for (let dy = 0; dy < 4; ++dy)
                for (let dx = 0; dx < 4; ++dx) {
                    const c = index[(4 * y + dy) * width + 4 * x + dx];
                    if (c !== 0) colour = c;
                }
            rgba.set([...native.palette[colour], 255], (y * w + x) * 4);
        }
    return { width: w, height: h, data: rgba, lit };
}

// The thumbnail of a clock and build as the page shows it, as RGBA.
function shownThumbnail(page, clock, build) {
    return page.evaluate(async ([clock, build]) => {
        const image = document.querySelector(
            `#grid .thumb[data-clock="${clock}"][data-build="${build}"] img`);
        if (!image) return null;
        image.loading = 'eager'; // a lazy one far below the view is not loaded yet
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return { width: canvas.width, height: canvas.height,
                 data: Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data),
                 title: image.parentElement.title, href: image.parentElement.href };
    }, [clock, build]);
}

const scratch = mkdtempSync(join(tmpdir(), 'scatter-gallery-'));
const { server, url } = await startServer(siteDir);
let context = null;
async function open(viewport, device, name) {
    context = await launchChromium(join(scratch, name), viewport, device);
    const page = context.pages()[0] ?? await context.newPage();
    page.on('pageerror', (e) => check(false, `no error on the page: ${e.message}`));
    page.on('crash', () => check(false, 'the page does not crash'));
    return page;
}
const two = (n) => String(n).padStart(2, '0');

try {
    // --- the desktop: thumbnails against the native pictures ---
    const clock = givenClock ?? randomClock();
    console.log(`clock drawn at random: ${clock} (give it to replay)`);
    const second = clock.slice(0, 8);
    let page = await open({ width: 1200, height: 800 }, {}, 'desktop');
    await page.goto(`${url}gallery.html?build=both&clock=${clock}&span=second`);
    await waitFor(page, () => window.galleryDone === true, 'the second is drawn', 120000);
    check(await page.locator('#grid .thumb').count() === 200, 'the second has 200 thumbnails, 100 a build');
    await shot(page, 'gallery-desktop');
    const lits = {};
    for (const build of ['scatter', 'scatter87'])
        for (const hundredths of [99, 0, 37, Math.floor(Math.random() * 100)]) {
            const at = `${second}.${two(hundredths)}`;
            const native = nativeThumbnail(await nativePicture(
                nativeDir, join(scratch, `${build}-`), build, at, 'vga', 12, 1));
            const shown = await shownThumbnail(page, at, build);
            if (!check(shown !== null, `${build} ${at}: a thumbnail`)) continue;
            let differing = 0;
            for (let i = 0; i < native.data.length; ++i) differing += native.data[i] !== shown.data[i];
            check(shown.width === native.width && shown.height === native.height && differing === 0,
                  `${build} ${at}: the thumbnail is the native picture shrunk (${differing} bytes differ)`);
            check(shown.title.includes(`: ${native.lit} lit,`),
                  `${build} ${at}: its title has the native picture's ${native.lit} lit pixels`);
            check(shown.href.endsWith(`index.html?build=${build}&clock=${at}&passes=12`),
                  `${build} ${at}: it opens the picture on the page (${shown.href})`);
            lits[`${build} ${at}`] = native.lit;
        }
    await page.selectOption('#sort', 'lit');
    const order = await page.locator('#grid .thumb').evaluateAll((links) =>
        links.map((a) => Number(/: (\d+) lit,/.exec(a.title)[1])));
    check(order.every((lit, i) => i === 0 || order[i - 1] >= lit), 'sorted by lit pixels, most first');
    // A keyboard: Tab from the sort control reaches a thumbnail; Enter opens it.
    await page.focus('#sort');
    let focused = '';
    for (let i = 0; i < 10 && !focused; ++i) {
        await page.keyboard.press('Tab');
        focused = await page.evaluate(() => document.activeElement.classList.contains('thumb')
            ? document.activeElement.href : '');
    }
    if (check(focused !== '', 'Tab reaches a thumbnail')) {
        await Promise.all([page.waitForURL(/index\.html\?/), page.keyboard.press('Enter')]);
        check(page.url() === focused, `Enter opens it (${page.url()})`);
    }
    await context.close();

    // --- a phone: a tap answered while the minute is drawn ---
    page = await open({ width: 390, height: 844 },
                      { hasTouch: true, isMobile: true, deviceScaleFactor: 3 }, 'phone');
    await page.route('**/atlas.json', (route) => route.fulfill({
        contentType: 'application/json',
        body: JSON.stringify({ passes: 12, best: {
            lit: [{ clock: '13:45:30.25', build: 'scatter' }, { clock: '21:12:07.50', build: 'scatter87' }],
            symmetry: [{ clock: '01:02:03.04', build: 'scatter' }] } }),
    }));
    await page.goto(`${url}gallery.html?build=scatter&clock=${second}.00&span=minute`);
    await waitFor(page, () => document.querySelectorAll('#grid .thumb').length >= 12,
                  'the first thumbnails of the minute');
    await waitFor(page, () => document.querySelectorAll('#best-grid .thumb').length === 2,
                  "the day's best by lit pixels");
    await shot(page, 'gallery-phone');
    const drawing = await page.evaluate(() => window.galleryDone === false);
    check(drawing, 'the minute is still being drawn when the thumbnail is tapped');
    const target = await page.locator('#grid .thumb').nth(5).getAttribute('href');
    const start = Date.now();
    await Promise.all([page.waitForURL(/index\.html\?/, { timeout: 5000 }).catch(() => {}),
                       page.locator('#grid .thumb').nth(5).tap()]);
    const waited = Date.now() - start;
    check(page.url().endsWith(target), `the tap opens ${target} (${page.url()})`);
    check(waited < 3000, `the tap is answered while drawing (in ${waited} ms)`);
    await context.close();
    context = null;
} finally {
    await context?.close();
    server.kill();
    rmSync(scratch, { recursive: true, force: true });
}
finish();
