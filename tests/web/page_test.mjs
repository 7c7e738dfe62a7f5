// The web page in headless Chromium, served by web/serve.mjs on a free port:
//   node page_test.mjs SITE_DIR NATIVE_BUILD_DIR [CLOCK...]
// - for clocks drawn at random (printed, so that a failure can be replayed by
//   giving them), both builds, an adapter each: the canvas holds exactly the
//   first N points of picture K of the native renderer, where the page's
//   picture line says K and N, and the line's parameters are the renderer's;
// - q ends the program with exit code 0 and offers Start again; Ctrl+Break
//   shows ^C and 255; a typed key ends the picture; Page Down (0, 81) ends
//   the program; settings in the address are applied; Start writes the
//   run's settings into the address, which a reload or a copied link runs
//   again; unknown parameters are ignored and empty ones are the defaults;
//   a bad setting is named, quoted as the programs quote values (their
//   table), and nothing runs;
// - a phone (390x844, touch): a tap ends the picture, each control does what
//   its key does, full screen comes and goes; the screen is scaled by whole
//   factors in device pixels at several sizes and ratios, or reduced keeping
//   every lit pixel; Tab moves between the controls and never reaches the
//   program, focus is visible, keys work wherever focus is outside a field;
//   axe-core finds nothing serious; reduced motion starts nothing by itself;
//   a hidden page pauses and goes on with the same pictures; each picture's
//   line has its own parameters; Save PNG writes the screen.
// With SCATTER_PAGE_SHOTS=FOLDER it keeps the screenshots it looks at there.
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { differingPixels, launchChromium, makeChecks, nativePicture, startServer } from './harness.mjs';
import { adapterNames } from './adapters.mjs';
import { randomClock } from './clocks.mjs';
import { decodePng } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [siteDir, nativeDir, ...givenClocks] = process.argv.slice(2);
if (!siteDir || !nativeDir) {
    console.error('usage: node page_test.mjs SITE_DIR NATIVE_BUILD_DIR [CLOCK...]');
    process.exit(2);
}

// --- helpers ---

function renderer(build, args) {
    return new Promise((resolve, reject) => {
        execFile(join(nativeDir, `${build}-render`), args, { maxBuffer: 1 << 30 },
                 (error, out) => error ? reject(error) : resolve(out));
    });
}

// Picture `k` of the native renderer, its PNG in the scratch folder.
function nativePictureOf(build, clock, adapter, passes, k) {
    return nativePicture(nativeDir, join(scratch, `${build}-${adapter}-`), build, clock, adapter, passes, k);
}

// The page's canvas and the line of its last frame at one moment: the
// program is suspended while this runs, and it presents and reports in the
// same frame (the line on the page itself follows a few times a second).
async function snapshot(page) {
    return page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        return { width: canvas.width, height: canvas.height, data: Array.from(data),
                 line: window.scatterRun.picture };
    });
}

const { check, waitFor, finish } = makeChecks(10000);

const ended = () => window.scatterRun.state === 'ended';
const message = (page) => page.locator('#message').textContent();

// --- the cases ---

// The canvas against the first N points of picture K of the native renderer.
async function checkPrefix(page, base, build, clock, adapter, passes) {
    const name = `${build} clock ${clock} adapter ${adapter} passes ${passes}`;
    await page.goto(`${base}?build=${build}&clock=${clock}&adapter=${adapter}&passes=${passes}`);
    if (!await waitFor(page, () => / points=[1-9]/.test(window.scatterRun.picture ?? ''),
                       `${name}: a picture is drawn`)) return;
    await page.waitForTimeout(300 + Math.random() * 700);
    await checkAgainstNative(page, name, build, clock, adapter, passes);
}

// The canvas now against the renderer's picture the line names.
async function checkAgainstNative(page, name, build, clock, adapter, passes) {
    const shown = await snapshot(page);
    const m = /^picture (\d+) (.*) colour=(\d+) points=(\d+)$/.exec(shown.line);
    if (!check(m, `${name}: the picture line "${shown.line}" reads as the renderers'`)) return;
    const k = Number(m[1]), n = Number(m[4]);
    const native = await nativePictureOf(build, clock, adapter, passes, k);
    check(native.line.startsWith(`picture ${k} ${m[2]} colour=${m[3]} points=`),
          `${name}: picture ${k} has the renderer's parameters (${native.line})`);
    check(shown.width === native.width && shown.height === native.height,
          `${name}: the canvas is ${shown.width}x${shown.height}, the mode ${native.width}x${native.height}`);
    const differing = differingPixels(native, n, shown);
    check(differing.count === 0 && n > 0 && n <= native.pixels.length,
          `${name}: the canvas is the renderer's picture ${k} after ${n} of ${native.pixels.length} points` +
          (differing.count ? `, but ${differing.count} pixels differ, the first at ${differing.first}` : ''));
}

async function checkQuit(page, base) {
    await page.goto(`${base}?build=scatter&passes=0`);
    await waitFor(page, () => window.scatterRun.state === 'running' && window.scatterRun.picture,
                  'q: the program runs');
    await page.locator('#view').press('q');
    if (await waitFor(page, ended, 'q ends the program')) {
        check(await page.evaluate(() => window.scatterRun.code) === 0, 'q: exit code 0');
        check((await message(page)).includes('ended, exit code 0'), 'q: "ended, exit code 0" shown');
        const [shownLine, lastLine] = await page.evaluate(() =>
            [document.getElementById('picture').textContent, window.scatterRun.picture]);
        check(/^picture 1 A=[0-9A-F]{12} .* points=\d+$/.test(shownLine) && shownLine === lastLine,
              `q: the page shows the last picture's line: "${shownLine}"`);
        const { data } = await snapshot(page);
        check(data.every((v, i) => i % 4 === 3 || v === 0), 'q: the picture was cleared from the canvas');
        check(await page.locator('#save').isDisabled() && await page.locator('#save-large').isDisabled(),
              'q: with the screen cleared, there is nothing to save');
        check(await page.evaluate(() => document.activeElement.id) === 'start' &&
              await page.locator('#start').isVisible(), 'q: Start is offered again');
    }
    // Start again: a new run from the bar, with the clock of now in the link.
    await page.locator('#clock').fill('');
    await page.locator('#start').click();
    await waitFor(page, () => window.scatterRun.state === 'running' && window.scatterRun.picture,
                  'Start again runs the program');
    const href = await page.evaluate(() => location.href);
    check(/[?&]clock=\d\d:\d\d:\d\d\.\d\d(&|$)/.test(href), `the address has the clock used: ${href}`);
    const first = await page.evaluate(() => window.scatterRun.firstLines[0].replace(/ colour=.*/, ''));
    await page.reload();
    await waitFor(page, () => window.scatterRun.picture, 'a reload starts the program again');
    const again = await page.evaluate(() => window.scatterRun.firstLines[0].replace(/ colour=.*/, ''));
    check(first === again, `a reload runs the same pictures: "${first}", then "${again}"`);
}

async function checkBreak(page, base) {
    await page.goto(`${base}?build=scatter87&passes=0`);
    await waitFor(page, () => window.scatterRun.picture, 'Ctrl+Break: the program runs');
    await page.locator('#view').press('Control+Pause');
    if (await waitFor(page, ended, 'Ctrl+Break ends the program')) {
        check(await page.evaluate(() => window.scatterRun.code) === 255, 'Ctrl+Break: exit code 255');
        const text = await message(page);
        check(/\^C\s+ended, exit code 255/.test(text), `Ctrl+Break: "^C" and the code shown: "${text}"`);
    }
}

async function checkKeys(page, base) {
    // 20 passes at the default pace take four seconds a picture.
    await page.goto(`${base}?build=scatter&passes=20&clock=10:00:00.00`);
    await waitFor(page, () => / points=[1-9]/.test(window.scatterRun.picture ?? ''),
                  'keys: the program runs');
    // F1 is two codes, 0 and 59: each ends a picture.
    for (const [key, next] of [['x', 2], ['Space', 3], ['F1', 5]]) {
        await page.locator('#view').press(key);
        await waitFor(page, (n) => (window.scatterRun.picture ?? '').startsWith(`picture ${n} `),
                      `${key} ends the picture: picture ${next} follows`, 2000, next);
    }
    check(await page.evaluate(() => window.scatterRun.state) === 'running', 'those keys do not end the program');
    // Page Down is 0 then 81, and 81 is Q.
    await page.locator('#view').press('PageDown');
    if (await waitFor(page, ended, 'Page Down (0, 81) ends the program', 3000))
        check(await page.evaluate(() => window.scatterRun.code) === 0, 'Page Down: exit code 0');
}

async function checkAddress(page, base) {
    await page.goto(`${base}?build=scatter87&clock=13:45:30.25&passes=1&adapter=herc&pace=max`);
    await waitFor(page, () => /^picture [3-9]/.test(window.scatterRun.picture ?? ''),
                  'address settings: the program runs at max');
    const bar = await page.evaluate(() => ['build', 'clock', 'passes', 'adapter', 'pace']
        .map((id) => document.getElementById(id).value).join(' '));
    check(bar === 'scatter87 13:45:30.25 1 herc max', `address settings: the bar shows them: ${bar}`);
    const size = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        return `${canvas.width}x${canvas.height}`;
    });
    check(size === '720x348', `address settings: the herc screen, 720x348: ${size}`);
    const native = (await renderer('scatter87', ['--clock', '13:45:30.25', '--adapter', 'herc',
                                                 '--passes', '1', '--pictures', '2'])).split('\n')[2];
    const line = await page.evaluate(() => window.scatterRun.picture);
    const k = Number(/^picture (\d+)/.exec(line)[1]);
    const nativeK = (await renderer('scatter87', ['--clock', '13:45:30.25', '--adapter', 'herc',
                                                  '--passes', '1', '--pictures', String(k)]))
        .trim().split('\n').at(-1);
    check(line.replace(/ points=\d+$/, '') === nativeK.replace(/ points=\d+$/, '') &&
          native.endsWith(' points=1001'),
          `address settings: one pass a picture, picture ${k} as the renderer's (${nativeK})`);
}

async function checkBadAddress(page, base) {
    const named = () => /bad setting|must be/.test(document.getElementById('message').textContent);
    for (const [query, says] of [
        ['pace=fast', 'pace must be points per second (1 to 100000000) or max, or empty for 5000, not "fast"'],
        ['pace=0', 'pace must be points per second'],
        ['pace=100000001', 'pace must be points per second'],
        ['pace=%2B5', 'pace must be points per second'],
        // The programs' table of adapters, which the page's list must match.
        ['adapter=xga', `adapter must be one of ${adapterNames().join(', ')}, not "xga"`],
        ['clock=24:00:00.00', 'clock must be HH:MM:SS.hh'],
        ['clock=23:60:00.00', 'clock must be HH:MM:SS.hh'],
        ['build=scatter88', 'build must be scatter or scatter87'],
        ['passes=twelve&fbclid=x', 'passes must be a whole number'],
        // One digit past what a 32-bit argument can hold, either way.
        ['passes=$123456789', 'passes must be a whole number'],
        ['passes=12345678901', 'passes must be a whole number'],
        // Ten digits, but past 2^31 - 1: the programs' conversion fails on it.
        ['passes=2147483648', 'passes must be a whole number'],
    ]) {
        await page.goto(`${base}?${query}`);
        await waitFor(page, named, `?${query} is named`);
        const text = await message(page);
        check(text.includes('bad setting') && text.includes(says), `?${query} is named: "${text}"`);
        check(await page.evaluate(() => window.scatterRun.state) === 'idle', `?${query}: nothing runs`);
    }
    // The good settings of a bad link wait on the bar.
    await page.goto(`${base}?build=scatter87&clock=24:00:00.00&passes=3&adapter=ega&pace=max`);
    await waitFor(page, named, 'a link with one bad setting is named');
    const onBar = await page.evaluate(() => ['build', 'clock', 'passes', 'adapter', 'pace']
        .map((id) => document.getElementById(id).value).join(' '));
    check(onBar === 'scatter87  3 ega max', `the good settings of a bad link are on the bar: "${onBar}"`);
    // The bar's fields follow the same rules.
    await page.goto(base);
    await page.locator('#clock').fill('1:2');
    await page.locator('#start').click();
    await waitFor(page, named, 'a bad clock on the bar is named');
    const text = await message(page);
    check(text.includes('clock must be HH:MM:SS.hh') && text.includes('not "1:2"') &&
          await page.evaluate(() => window.scatterRun.state) === 'idle',
          `a bad clock on the bar is named and nothing runs: "${text}"`);
}

// tests/data/quoted_values.txt, the programs' table of values and how a
// message shows them: each value as a pass limit in the address is named
// exactly so (the empty one is the default, so it runs instead).
function quotedCases() {
    const field = (text) => {
        const out = [];
        for (let i = 0; i < text.length;) {
            if (text[i] === '%' && /^[0-9A-Fa-f]{2}$/.test(text.slice(i + 1, i + 3))) {
                out.push(parseInt(text.slice(i + 1, i + 3), 16));
                i += 3;
            } else if (text[i] === '*' && out.length) {
                const [digits] = /^\d+/.exec(text.slice(i + 1));
                for (let n = 1; n < Number(digits); ++n) out.push(out.at(-1));
                i += 1 + digits.length;
            } else {
                out.push(text.charCodeAt(i++));
            }
        }
        return Buffer.from(out);
    };
    return readFileSync(join(here, '../data/quoted_values.txt'), 'latin1').split('\n')
        .filter((line) => line && !line.startsWith('#'))
        .map((line) => line.split('\t')).map(([value, shown]) => [field(value), field(shown)]);
}

async function checkQuotedValues(page, base) {
    for (const [value, shown] of quotedCases()) {
        // The empty value is the default; a request line longer than the
        // server takes (16 KB in node) never reaches the page.
        if (value.length === 0 || value.length > 8000) continue;
        const escaped = Array.from(value, (b) => /[A-Za-z0-9]/.test(String.fromCharCode(b))
            ? String.fromCharCode(b) : `%${b.toString(16).padStart(2, '0')}`).join('');
        await page.goto(`${base}?passes=${escaped}`).catch((e) => check(false, e.message.slice(0, 200)));
        await waitFor(page, () => document.getElementById('message').textContent.includes('bad setting'),
                      `passes ${shown.toString('utf8').slice(0, 40)}: named`);
        const text = await message(page);
        const expected = `not ${shown.toString('utf8')}.`;
        check(text.endsWith(expected) && text.length < 300 &&
              await page.evaluate(() => window.scatterRun.state) === 'idle',
              `passes=${escaped.slice(0, 60)}: shown as ${expected.slice(0, 90)} (${text.length} characters)`);
    }
}

// Links as they come back from elsewhere: tracking parameters added, an
// empty clock (now), a setting given twice: they run, and what is ignored is
// listed under the bar; Start puts the running settings into the address.
async function checkForgivingAddress(page, base) {
    await page.goto(`${base}?build=scatter87&clock=&passes=3&utm_source=x&fbclid=IwAR0%1B`);
    await waitFor(page, () => window.scatterRun.state === 'running', 'a link with tracking parameters runs');
    const ignored = await page.locator('#ignored').textContent();
    check(ignored.includes('"utm_source"') && ignored.includes('"fbclid"') &&
          await page.locator('#ignored').isVisible(), `the ignored parameters are listed: ${ignored}`);
    const address = await page.evaluate(() => location.search);
    check(/^\?build=scatter87&clock=\d\d:\d\d:\d\d\.\d\d&passes=3$/.test(address),
          `an empty clock is now, and the address has the running settings only: ${address}`);
    // Other settings on the bar, Start: the address follows; a copied link
    // runs the same pictures.
    await page.locator('#adapter').selectOption('ega');
    await page.locator('#pace').fill('20000');
    await page.locator('#clock').fill('07:08:09.10');
    await page.locator('#start').click();
    await waitFor(page, () => window.scatterRun.firstLines?.length >= 2, 'the new settings run');
    const search = await page.evaluate(() => location.search);
    check(search === '?build=scatter87&clock=07:08:09.10&passes=3&adapter=ega&pace=20000',
          `Start writes the running settings into the address: ${search}`);
    await page.locator('#copy').click();
    await waitFor(page, () => document.getElementById('copy').textContent.includes('copied'),
                  'Copy link confirms');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    check(copied === await page.evaluate(() => location.href), `the copied link is the address: ${copied}`);
    const lines = await page.evaluate(() => window.scatterRun.firstLines.slice(0, 2));
    await page.goto('about:blank');
    await page.goto(copied);
    await waitFor(page, () => window.scatterRun.firstLines?.length >= 2, 'the copied link runs');
    const again = await page.evaluate(() => window.scatterRun.firstLines.slice(0, 2));
    check(JSON.stringify(lines.map((l) => l.replace(/ colour=.*/, ''))) ===
          JSON.stringify(again.map((l) => l.replace(/ colour=.*/, ''))),
          `the copied link runs the same pictures: ${again[1]?.slice(0, 40)}`);
}

// A pass limit typed by hand with its sign: '+' in the address is a plus.
// At 20000 points a second each picture spans some presents: none shows
// more than the 5005 points of 5 passes, and pictures follow each other.
async function checkPlusSign(page, base) {
    await page.goto(`${base}?passes=+5&clock=10:20:30.40&pace=20000`);
    if (!await waitFor(page, () => window.scatterRun.state === 'running', '?passes=+5 runs')) return;
    await page.evaluate(() => {
        window.seenLines = { most: 0, pictures: new Set() };
        const look = () => {
            const m = /^picture (\d+) .* points=(\d+)$/.exec(window.scatterRun.picture ?? '');
            if (m) window.seenLines.most = Math.max(window.seenLines.most, Number(m[2]));
            if (m) window.seenLines.pictures.add(m[1]);
            requestAnimationFrame(look);
        };
        look();
    });
    await page.waitForTimeout(3000);
    const [passes, field, most, pictures] = await page.evaluate(() => [window.scatterRun.settings.passes,
        document.getElementById('passes').value, window.seenLines.most, window.seenLines.pictures.size]);
    check(passes === '+5' && field === '+5' && most >= 4000 && most <= 5005 && pictures >= 3,
          `?passes=+5 is a pass limit of 5 (setting "${passes}", field "${field}", ` +
          `at most ${most} points a picture over ${pictures} pictures)`);
}

// Paces below 5 points a second: a frame is one point's time, so the pace
// holds (2 points a second, not the 5 frames a second of faster paces).
async function checkSlowPace(page, base) {
    await page.goto(`${base}?passes=0&clock=09:08:07.06&pace=2`);
    await waitFor(page, () => / points=[1-9]/.test(window.scatterRun.picture ?? ''), 'pace 2: the program runs');
    const points = () => page.evaluate(() => Number(/points=(\d+)$/.exec(window.scatterRun.picture)[1]));
    const before = await points();
    await page.waitForTimeout(5000);
    const drawn = await points() - before;
    check(drawn >= 6 && drawn <= 14, `pace 2: ${drawn} points in 5 s`);
}

// Each picture's line names that picture's parameters: the first line of
// every picture of a fast run against the renderer's pictures.
async function checkPictureLines(page, base) {
    await page.goto(`${base}?build=scatter&clock=11:22:33.44&passes=1&pace=max&adapter=cga`);
    await waitFor(page, () => window.scatterRun.firstLines?.length >= 60, 'one pass a picture at max');
    const lines = await page.evaluate(() => window.scatterRun.firstLines.slice(0, 60));
    const last = Math.max(...lines.map((line) => Number(/^picture (\d+) /.exec(line)[1])));
    const native = (await renderer('scatter', ['--clock', '11:22:33.44', '--adapter', 'cga', '--passes', '1',
                                               '--pictures', String(last)])).trim().split('\n').slice(1);
    const wrong = lines.filter((line) => {
        const k = Number(/^picture (\d+) /.exec(line)[1]);
        return !native[k - 1]?.startsWith(line.replace(/ points=\d+$/, ''));
    });
    check(wrong.length === 0 && lines.length === 60,
          `every picture's first line has its own parameters${wrong.length ? `, not ${wrong[0]}` : ''}`);
}

// Emulated visibility: document.hidden and its event, as a tab in the
// background has them.
const setHidden = (page, hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => h ? 'hidden' : 'visible' });
    document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

async function checkHidden(page, base) {
    const [build, clock, adapter, passes] = ['scatter87', '21:43:05.06', 'ega', 12];
    await page.goto(`${base}?build=${build}&clock=${clock}&adapter=${adapter}&passes=${passes}`);
    await waitFor(page, () => / points=[1-9]\d\d/.test(window.scatterRun.picture ?? ''), 'hidden: the program runs');
    await setHidden(page, true);
    await page.waitForTimeout(100);
    const before = await page.evaluate(() => window.scatterRun.picture);
    await page.waitForTimeout(1500);
    const during = await page.evaluate(() => window.scatterRun.picture);
    check(before === during, `a hidden page draws nothing: "${before.slice(-12)}", then "${during.slice(-12)}"`);
    await setHidden(page, false);
    await waitFor(page, (b) => window.scatterRun.picture !== b, 'shown again, it goes on', 3000, during);
    const points = (line) => Number(/points=(\d+)$/.exec(line)[1]);
    // The first present after it brings one present's points (a thousand
    // at the default pace), not the 8000 of the time it was hidden.
    const after = await page.evaluate(() => window.scatterRun.picture);
    check(after.startsWith(during.replace(/points=\d+$/, '')) && points(after) <= points(during) + 1000,
          `it goes on where it stopped: "${after.slice(-12)}" after "${during.slice(-12)}"`);
    await page.waitForTimeout(500);
    await checkAgainstNative(page, 'after the pause', build, clock, adapter, passes);
}

// How much of the focus ring (3 px of #8cf, 2 px out from the element's
// border) shows on the element that has focus, from a screenshot at a
// ratio of 1: the share of its least visible side.
async function ringShown(page) {
    const r = await page.evaluate(() => {
        const { left, top, right, bottom } = document.activeElement.getBoundingClientRect();
        return { left: Math.round(left), top: Math.round(top), right: Math.round(right), bottom: Math.round(bottom) };
    });
    const png = decodePng(await page.screenshot());
    const ring = (x, y) => {
        if (x < 0 || y < 0 || x >= png.width || y >= png.height) return 0;
        const p = 4 * (y * png.width + x);
        return png.rgba[p] === 0x88 && png.rgba[p + 1] === 0xCC && png.rgba[p + 2] === 0xFF ? 1 : 0;
    };
    // The middle line of each side's band, between the corners.
    const band = (x0, x1, y0, y1) => {
        let on = 0;
        for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) on += ring(x, y);
        return on / ((x1 - x0) * (y1 - y0));
    };
    return Math.min(band(r.left, r.right, r.top - 4, r.top - 3), band(r.left, r.right, r.bottom + 3, r.bottom + 4),
                    band(r.left - 4, r.left - 3, r.top, r.bottom), band(r.right + 3, r.right + 4, r.top, r.bottom));
}

// Tab moves focus between the bar and the controls, never into the
// program; focus is always visible; with focus anywhere but a field
// (after a click on the margin, say), keys reach the program.
async function checkFocus(page, base) {
    await page.goto(`${base}?build=scatter&clock=10:00:00.00&passes=40`);
    await waitFor(page, () => / points=[1-9]/.test(window.scatterRun.picture ?? ''), 'focus: the program runs');
    const number = () => page.evaluate(() => Number(/^picture (\d+)/.exec(window.scatterRun.picture)[1]));
    const visited = [];
    let invisible = null;
    for (let i = 0; i < 24; ++i) {
        await page.keyboard.press(i % 8 === 7 ? 'Shift+Tab' : 'Tab');
        const focus = await page.evaluate(() => {
            const e = document.activeElement, style = getComputedStyle(e);
            return { id: e.id || e.tagName, outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
        });
        visited.push(focus.id);
        // Past the last control focus leaves the page for the browser's own.
        // Every ring is seen whole on the screen: none is clipped or covered.
        if (focus.id !== 'BODY' && invisible === null) {
            const shown = await ringShown(page);
            if (!focus.outline || shown < 0.95) invisible = `${focus.id} (${(100 * shown).toFixed(0)} % of its ring shows)`;
        }
    }
    await page.waitForTimeout(200);
    check(await number() === 1 && await page.evaluate(() => window.scatterRun.state) === 'running',
          `Tab and Shift+Tab never reach the program (picture ${await number()})`);
    check(['start', 'copy', 'next', 'quit'].every((id) => visited.includes(id)),
          `Tab goes through the bar and the controls: ${[...new Set(visited)].join(' ')}`);
    check(invisible === null, `focus is visible on every stop${invisible ? `, not on ${invisible}` : ''}`);
    // A click on the text moves focus to the body: keys still act.
    await page.locator('#picture').click();
    await page.keyboard.press('x');
    await waitFor(page, () => /^picture 2 /.test(window.scatterRun.picture), 'a key after a click on the margin ends the picture', 3000);
    // In a field, keys are the field's.
    await page.locator('#passes').focus();
    await page.keyboard.type('7q');
    await page.waitForTimeout(300);
    const state = await page.evaluate(() => window.scatterRun.state), field = await page.locator('#passes').inputValue();
    check(state === 'running' && await number() === 2 && field.endsWith('7q'),
          `keys typed in a field stay in the field (${state}, picture ${await number()}, "${field}")`);
}

async function checkAxe(page, base, what) {
    await page.addScriptTag({ path: join(here, 'node_modules/axe-core/axe.min.js') });
    const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    const serious = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    console.log(`axe-core ${result.testEngine.version} (${what}): ${result.violations.length} findings` +
                result.violations.map((v) => `; ${v.impact} ${v.id}: ${v.help} (${v.nodes.length})`).join(''));
    check(serious.length === 0, `axe-core finds nothing serious or critical (${what})`);
}

// The deepest nesting of brackets in `text`.
function bracketDepth(text) {
    let depth = 0, deepest = 0;
    for (const c of text) {
        if (c === '(') deepest = Math.max(deepest, ++depth);
        else if (c === ')') --depth;
    }
    return deepest;
}

async function checkReducedMotion(page, base) {
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.goto(`${base}?build=scatter&clock=01:02:03.04&passes=1&pace=max`);
    await page.waitForTimeout(800);
    const text = await message(page);
    check(await page.evaluate(() => window.scatterRun.state) === 'idle' && /flashes/.test(text) &&
          await page.locator('#pace').inputValue() === 'max',
          `with reduced motion a link does not start by itself: "${text}"`);
    check(bracketDepth(text) <= 1, 'that message has no brackets inside brackets');
    await page.locator('#start').click();
    await waitFor(page, () => window.scatterRun.state === 'running', 'Start runs it');
    const running = await message(page);
    check(/flashes/.test(running) && bracketDepth(running) <= 1,
          `Start says that the screen flashes, with no brackets inside brackets: "${running}"`);
    await page.emulateMedia({ reducedMotion: 'no-preference' });
}

// Save PNG: the screen at the mode's size, and enlarged, named as the
// desktop's Print Screen names them.
async function checkSave(page, base) {
    await page.goto(`${base}?build=scatter&clock=05:06:07.08&passes=0&adapter=cga&pace=max`);
    await waitFor(page, () => / points=\d{5}/.test(window.scatterRun.picture ?? ''), 'save: the program runs');
    await setHidden(page, true); // the screen stands still meanwhile
    await page.waitForTimeout(100);
    const shown = await snapshot(page);
    for (const [button, factor] of [['#save', 1], ['#save-large', 2]]) {
        const [download] = await Promise.all([page.waitForEvent('download'), page.locator(button).click()]);
        const name = download.suggestedFilename();
        const png = decodePng(readFileSync(await download.path()));
        let differing = 0;
        for (let y = 0; y < png.height; ++y)
            for (let x = 0; x < png.width; ++x) {
                const p = 4 * (y * png.width + x);
                const q = 4 * (Math.floor(y / factor) * shown.width + Math.floor(x / factor));
                if (png.rgba[p] !== shown.data[q] || png.rgba[p + 1] !== shown.data[q + 1] ||
                    png.rgba[p + 2] !== shown.data[q + 2]) ++differing;
            }
        check(new RegExp(`^scatter-\\d{8}-\\d{6}${factor > 1 ? `-x${factor}` : ''}\\.png$`).test(name) &&
              png.width === shown.width * factor && png.height === shown.height * factor && differing === 0,
              `${button}: ${name}, ${png.width}x${png.height}, the screen's pixels (${differing} differ)`);
    }
    await setHidden(page, false);
}

// --- the phone ---

async function checkPhone(page, base) {
    await page.goto(base);
    await shot(page, 'phone-before-start');
    const small = await page.evaluate(() => Array.from(document.querySelectorAll('button, input, select'))
        .filter((e) => { const r = e.getBoundingClientRect(); return r.width < 44 || r.height < 44; })
        .map((e) => e.id));
    check(small.length === 0, `every control is at least 44 px each way${small.length ? `, not ${small}` : ''}`);
    await page.locator('#passes').fill('40');
    await page.locator('#clock').fill('12:34:56.78');
    // Where the picture is on the page (CSS pixels) as the lines above it
    // change: before the start, loading, running, a picture further on.
    const pictureTop = () => page.evaluate(() => document.getElementById('view').getBoundingClientRect().top +
                                           (window.scatterPlaced?.top ?? 0) / devicePixelRatio);
    const tops = [await pictureTop()];
    await page.locator('#start').tap();
    tops.push(await pictureTop());
    await waitFor(page, () => / points=[1-9]\d\d/.test(window.scatterRun.picture ?? ''), 'phone: the program runs');
    tops.push(await pictureTop());
    const text = await message(page);
    check(/tap/.test(text) && !/Esc/.test(text), `the help line names taps, not keys: "${text}"`);
    await shot(page, 'phone-drawing');
    const number = () => page.evaluate(() => Number(/^picture (\d+)/.exec(window.scatterRun.picture)[1]));
    await page.locator('#frame').tap();
    await waitFor(page, () => /^picture 2 /.test(window.scatterRun.picture), 'a tap on the picture ends it', 3000);
    await page.locator('#next').tap();
    await waitFor(page, () => /^picture 3 /.test(window.scatterRun.picture), 'Next picture ends it', 3000);
    tops.push(await pictureTop());
    check(tops.every((top) => Math.abs(top - tops[0]) < 0.5),
          `the picture stays where it is as the lines above it change: ${tops.map((t) => t.toFixed(1)).join(', ')}`);
    // Full screen: only the picture; the controls come with a tap.
    await page.locator('#fullscreen').tap();
    await waitFor(page, () => document.fullscreenElement?.id === 'stage', 'Full screen shows the stage alone', 3000);
    await page.waitForTimeout(500);
    await shot(page, 'phone-full-screen-controls');
    await waitFor(page, () => document.getElementById('controls').classList.contains('faded'),
                  'the controls fade after a few seconds', 6000);
    const n = await number();
    await page.locator('#frame').tap();
    await page.waitForTimeout(300);
    check(await page.evaluate(() => !document.getElementById('controls').classList.contains('faded')) &&
          await number() === n, 'a tap brings the controls back without ending the picture');
    await page.locator('#fullscreen').tap();
    await waitFor(page, () => document.fullscreenElement === null, 'Leave full screen leaves it', 3000);
    await checkFullScreenControls(page);
    // The controls as the keys: Quit as q, Start again, Ctrl-Break as Ctrl+Pause.
    await page.locator('#quit').tap();
    if (await waitFor(page, ended, 'Quit ends the program'))
        check(await page.evaluate(() => window.scatterRun.code) === 0 &&
              (await message(page)).includes('ended, exit code 0'), 'Quit: exit code 0 shown');
    await page.locator('#again').tap();
    await waitFor(page, () => window.scatterRun.state === 'running' && window.scatterRun.picture, 'Start again runs');
    await page.locator('#break').tap();
    if (await waitFor(page, ended, 'Ctrl-Break ends the program'))
        check(await page.evaluate(() => window.scatterRun.code) === 255 &&
              /\^C\s+ended, exit code 255/.test(await message(page)), 'Ctrl-Break: ^C and exit code 255 shown');
}

// Full screen on a phone held either way: the controls, brought back by a
// tap, lie beside or below the picture, never over it, and all on the
// screen.
async function checkFullScreenControls(page) {
    for (const [width, height, way] of [[844, 390, 'landscape'], [390, 844, 'portrait']]) {
        await page.setViewportSize({ width, height });
        await page.locator('#fullscreen').tap();
        await waitFor(page, () => document.fullscreenElement?.id === 'stage', `${way}: full screen`, 3000);
        await page.waitForTimeout(300);
        await page.locator('#frame').tap({ position: { x: 5, y: 5 } });
        await page.waitForTimeout(300);
        await shot(page, `phone-${way}-full-screen-controls`);
        const { picture, buttons } = await page.evaluate(() => {
            const v = document.getElementById('view').getBoundingClientRect(), p = window.scatterPlaced;
            const k = devicePixelRatio;
            return { picture: { left: v.left + p.left / k, top: v.top + p.top / k,
                                right: v.left + (p.left + p.width) / k, bottom: v.top + (p.top + p.height) / k },
                     buttons: Array.from(document.querySelectorAll('#controls button'), (b) => {
                         const r = b.getBoundingClientRect();
                         return { id: b.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
                     }) };
        });
        const over = buttons.filter((b) => b.left < picture.right - 0.5 && b.right > picture.left + 0.5 &&
                                           b.top < picture.bottom - 0.5 && b.bottom > picture.top + 0.5);
        const off = buttons.filter((b) => b.left < 0 || b.top < 0 || b.right > width || b.bottom > height);
        check(over.length === 0 && off.length === 0 && picture.bottom - picture.top > 200,
              `${way} full screen: the controls beside the picture ` +
              `(${(picture.right - picture.left).toFixed(0)}x${(picture.bottom - picture.top).toFixed(0)})` +
              `${over.length ? `, not over it: ${over.map((b) => b.id)}` : ''}${off.length ? `, on the screen: ${off.map((b) => b.id)}` : ''}`);
        await page.locator('#fullscreen').tap();
        await waitFor(page, () => document.fullscreenElement === null, `${way}: full screen left`, 3000);
    }
}

// --- the screen in device pixels ---

// The screen cells along one side that the page must show: for each of the
// `screen` cells, the first of the `shown` cells that shows it. Enlarged,
// each shown cell is the screen cell under its centre (nearest neighbour);
// reduced, a shown cell covers the screen cells from floor(i * n / t) on.
function firstShowing(screen, shown) {
    const first = new Int32Array(screen).fill(-1);
    if (shown >= screen) {
        for (let i = shown - 1; i >= 0; --i) first[Math.floor(((2 * i + 1) * screen) / (2 * shown))] = i;
    } else {
        for (let s = 0; s < screen; ++s) first[s] = Math.floor((s * shown) / screen);
    }
    return first;
}

// The screen as the page shows it in a screenshot (device pixels) with the
// view's first pixel at (ox, oy): enlarged both ways, every device pixel of
// the picture must be the screen pixel under its centre; otherwise every
// lit screen pixel must show lit. The device pixels that are wrong, the
// first of them, the lit screen pixels, and the sizes of the blocks.
function compareShown(shot, screen, placed, ox, oy) {
    const { width: W, height: H } = screen, { width: tw, height: th } = placed;
    const left = ox + placed.left, top = oy + placed.top;
    // Off the screenshot (a view that overflows the window): never right.
    const shotPixel = (i, j) => left + i < 0 || top + j < 0 || left + i >= shot.width || top + j >= shot.height ? -1
        : shot.rgba.readUInt32LE(4 * ((top + j) * shot.width + left + i)) & 0xFFFFFF;
    const screenPixel = (x, y) => screen.data.readUInt32LE(4 * (y * W + x)) & 0xFFFFFF;
    let bad = 0, lit = 0, firstBad = null;
    for (let y = 0; y < H; ++y)
        for (let x = 0; x < W; ++x) if (screenPixel(x, y) !== 0) ++lit;
    const blocks = (n, t) => {
        const cell = (i) => Math.floor(((2 * i + 1) * n) / (2 * t));
        const sizes = new Map();
        for (let i = 0; i < t; ++i) sizes.set(cell(i), (sizes.get(cell(i)) ?? 0) + 1);
        return [Math.min(...sizes.values()), Math.max(...sizes.values()), cell];
    };
    if (tw >= W && th >= H) {
        const [minX, maxX, column] = blocks(W, tw), [minY, maxY, row] = blocks(H, th);
        for (let j = 0; j < th; ++j)
            for (let i = 0; i < tw; ++i)
                if (shotPixel(i, j) !== screenPixel(column(i), row(j))) ++bad, firstBad ??= `(${i}, ${j})`;
        return { bad, lit, firstBad, blocks: `${minX}-${maxX} x ${minY}-${maxY}`, evenBlocks: maxX - minX <= 1 && maxY - minY <= 1 };
    }
    const columnOf = firstShowing(W, tw), rowOf = firstShowing(H, th);
    for (let y = 0; y < H; ++y)
        for (let x = 0; x < W; ++x)
            if (screenPixel(x, y) !== 0 && shotPixel(columnOf[x], rowOf[y]) === 0) ++bad, firstBad ??= `(${x}, ${y})`;
    return { bad, lit, firstBad, blocks: 'reduced', evenBlocks: true };
}

// The page's screen now (frozen by a hidden page) against a screenshot, in
// the view of `room` device pixels: at 4:3 as large as fits, or by the
// largest whole factors that fit where those are chosen.
async function checkShown(page, name, screen) {
    const { placed, origin, whole } = await page.evaluate(() => {
        const r = document.getElementById('view').getBoundingClientRect();
        return { placed: window.scatterPlaced, origin: [r.left * devicePixelRatio, r.top * devicePixelRatio],
                 whole: document.getElementById('whole').getAttribute('aria-pressed') === 'true' };
    });
    const shotPng = decodePng(await page.screenshot());
    shotPng.rgba = Buffer.from(shotPng.rgba.buffer, shotPng.rgba.byteOffset, shotPng.rgba.length);
    // The view's CSS position in device pixels, rounded either way.
    let best = null;
    for (const ox of new Set([Math.floor(origin[0]), Math.ceil(origin[0])]))
        for (const oy of new Set([Math.floor(origin[1]), Math.ceil(origin[1])])) {
            const result = compareShown(shotPng, screen, placed, ox, oy);
            if (!best || result.bad < best.bad) best = result;
        }
    const { bad, lit, firstBad, blocks, evenBlocks } = best;
    const { room, width, height } = placed;
    const shown = `${width}x${height} in ${room.join('x')}, blocks ${blocks}, ${lit} lit pixels` +
        (bad ? `; ${bad} wrong, first at ${firstBad}` : '');
    if (whole && placed.scale) {
        const { x: kx, y: ky } = placed.scale;
        check(bad === 0 && lit > 1000 && width === kx * screen.width && height === ky * screen.height,
              `${name}, whole pixels: ${kx}x${ky} device pixels a pixel (${shown})`);
        check((kx + 1) * screen.width > room[0] || Math.round(((kx + 1) * screen.width * 3) / 4) > room[1],
              `${name}, whole pixels: the largest whole factor that fits ${room.join('x')}`);
        return placed;
    }
    const fourThirds = Math.abs(width * 3 - height * 4) <= 2;
    const fills = width <= room[0] && height <= room[1] && (width === room[0] || height === room[1]);
    check(bad === 0 && lit > 1000 && fourThirds && fills && evenBlocks,
          `${name}: at 4:3 as large as fits, each pixel a nearest-neighbour block (${shown})`);
    return placed;
}

// The screen of the page's program at its last picture, from the hidden
// canvas, as RGBA bytes.
async function screenNow(page) {
    const { width, height, data } = await page.evaluate(() => {
        const c = document.getElementById('screen');
        const pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let text = '';
        for (let i = 0; i < pixels.length; i += 8192) text += String.fromCharCode(...pixels.subarray(i, i + 8192));
        return { width: c.width, height: c.height, data: btoa(text) };
    });
    return { width, height, data: Buffer.from(data, 'base64') };
}

async function setWhole(page, on) {
    if (await page.evaluate(() => document.getElementById('whole').getAttribute('aria-pressed')) !== String(on))
        await page.locator('#whole').click();
}

// Runs the program at max on `adapter` until its picture has many points,
// then freezes it (a hidden page); resolves to its screen.
async function frozenPicture(page, base, adapter, what) {
    await page.goto(`${base}?build=scatter&clock=03:04:05.06&passes=0&pace=max&adapter=${adapter}`);
    await waitFor(page, () => / points=\d{5}/.test(window.scatterRun.picture ?? ''), `${what}: the program runs`, 20000);
    await setHidden(page, true);
    await page.waitForTimeout(100);
    return screenNow(page);
}

// At `ratio` device pixels a CSS pixel and each window size: the VGA
// screen in the view, at 4:3 and, chosen, by whole factors.
async function checkScaling(page, base, ratio, resize) {
    const screen = await frozenPicture(page, base, 'vga', `ratio ${ratio}`);
    for (const [width, height] of [[1000, 700], [1280, 800], [641, 520], [390, 844], [1700, 1300], [500, 400]]) {
        await resize(width, height);
        await page.waitForTimeout(200);
        for (const whole of [false, true]) {
            await setWhole(page, whole);
            await checkShown(page, `${width}x${height} at ratio ${ratio}`, screen);
        }
        await setWhole(page, false);
        if (ratio === 1 && width === 1000) await shot(page, 'desktop');
    }
    await setHidden(page, false);
}

// Every adapter's screen at 4:3 and by whole factors, in a window of
// 1000x700; and a view whose height is exactly twice the screen's takes
// the factor 2 that fits it to the pixel. The choice outlives a reload.
async function checkAdapters(page, base) {
    await page.setViewportSize({ width: 1000, height: 700 });
    for (const adapter of ['cga', 'mcga', 'ega', 'ega64', 'egamono', 'herc', 'vga', 'pc3270']) {
        const screen = await frozenPicture(page, base, adapter, adapter);
        await checkShown(page, `${adapter} ${screen.width}x${screen.height}`, screen);
        await shot(page, `adapter-${adapter}`);
        await setWhole(page, true);
        await checkShown(page, `${adapter} ${screen.width}x${screen.height}`, screen);
        await setWhole(page, false);
        await setHidden(page, false);
    }
    await page.setViewportSize({ width: 1400, height: 1300 });
    const screen = await frozenPicture(page, base, 'vga', 'an exact fit');
    await page.addStyleTag({ content: '.frame { flex: none !important; height: 970px; width: 1290px; }' });
    await setWhole(page, true);
    await page.waitForTimeout(200);
    const placed = await checkShown(page, 'a view of exactly 1280x960', screen);
    check(placed.room.join('x') === '1280x960' && placed.scale?.x === 2 && placed.scale?.y === 2,
          `a view of ${placed.room.join('x')} takes 2x2 whole pixels: ${JSON.stringify(placed.scale)}`);
    await page.reload();
    check(await page.evaluate(() => document.getElementById('whole').getAttribute('aria-pressed')) === 'true',
          'the choice of whole pixels is kept for the next visit');
    await setWhole(page, false);
    await page.setViewportSize({ width: 1000, height: 700 });
}

// --- the run ---

const shots = process.env.SCATTER_PAGE_SHOTS;
if (shots) mkdirSync(shots, { recursive: true });
async function shot(page, name) {
    if (shots) writeFileSync(join(shots, `${name}.png`), await page.screenshot());
}

const scratch = mkdtempSync(join(tmpdir(), 'scatter-page-'));
const { server, url } = await startServer(siteDir);
let context = null;
async function open(viewport, device, name) {
    context = await launchChromium(join(scratch, name), viewport, device);
    const page = context.pages()[0] ?? await context.newPage();
    page.on('pageerror', (e) => check(false, `no error on the page: ${e.message}`));
    return page;
}
try {
    let page = await open({ width: 1000, height: 700 }, {}, 'desktop');
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(url).origin });
    const clocks = givenClocks.length ? givenClocks : [randomClock(), randomClock()];
    console.log(`clocks drawn at random: ${clocks.join(' ')} (give them to replay)`);
    const adapters = adapterNames();
    for (const clock of clocks)
        for (const build of ['scatter', 'scatter87']) {
            const adapter = adapters[Math.floor(Math.random() * adapters.length)];
            await checkPrefix(page, url, build, clock, adapter, 12);
        }
    await checkQuit(page, url);
    await checkBreak(page, url);
    await checkKeys(page, url);
    await checkAddress(page, url);
    await checkBadAddress(page, url);
    await checkQuotedValues(page, url);
    await checkForgivingAddress(page, url);
    await checkPlusSign(page, url);
    await checkSlowPace(page, url);
    await checkPictureLines(page, url);
    await checkHidden(page, url);
    await checkFocus(page, url);
    await checkAxe(page, url, 'desktop, running');
    await page.goto(url);
    await checkAxe(page, url, 'desktop, before start');
    await checkReducedMotion(page, url);
    await checkSave(page, url);
    await checkAdapters(page, url);
    await checkScaling(page, url, 1, (width, height) => page.setViewportSize({ width, height }));
    await context.close();
    page = await open({ width: 390, height: 844 }, { hasTouch: true, isMobile: true, deviceScaleFactor: 3 }, 'phone');
    await checkPhone(page, url);
    await checkAxe(page, url, 'phone');
    await context.close();
    for (const ratio of [1.5, 2]) {
        page = await open({ width: 1000, height: 700 }, { ratio }, `ratio-${ratio}`);
        const cdp = await context.newCDPSession(page);
        const { windowId } = await cdp.send('Browser.getWindowForTarget');
        await checkScaling(page, url, ratio, (width, height) =>
            cdp.send('Browser.setWindowBounds', { windowId, bounds: { width, height } }));
        await context.close();
    }
    context = null;
} finally {
    await context?.close();
    server.kill();
    rmSync(scratch, { recursive: true, force: true });
}
finish();
