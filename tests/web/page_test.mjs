// The web page in headless Chromium, served by web/serve.mjs on a free port:
//   node page_test.mjs SITE_DIR NATIVE_BUILD_DIR [CLOCK...]
// - for clocks drawn at random (printed, so that a failure can be replayed by
//   giving them), both builds, an adapter each: the canvas holds exactly the
//   first N points of picture K of the native renderer, where the page's
//   picture line says K and N, and the line's parameters are the renderer's;
// - q ends the program with exit code 0 and offers Start again; Ctrl+Break
//   shows ^C and 255; a typed key ends the picture; Page Down (0, 81) ends
//   the program; settings in the address are applied; the link reproduces
//   the run; a bad setting in the address is named, and nothing runs.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, startServer } from './harness.mjs';
import { randomClock } from './clocks.mjs';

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

// Picture `k` of the native renderer: its line, its pixels in order, the
// screen size and the palette (from the PNG it writes, whose palette is the
// mode's).
async function nativePicture(build, clock, adapter, passes, k) {
    const prefix = join(scratch, `${build}-${adapter}-`);
    const out = await renderer(build, ['--clock', clock, '--adapter', adapter, '--passes',
                                       String(passes), '--pictures', String(k), '--pixels',
                                       '--png', prefix]);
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
    return { width: maxX + 1, height: maxY + 1, palette, ...pictures[k - 1] };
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

const failures = [];
function check(ok, what) {
    if (!ok) failures.push(what);
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    return ok;
}

async function waitFor(page, test, what, timeout = 10000, arg = null) {
    try {
        await page.waitForFunction(test, arg, { timeout });
        return true;
    } catch {
        return check(false, `${what} (timed out)`);
    }
}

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
    const shown = await snapshot(page);
    const m = /^picture (\d+) (.*) colour=(\d+) points=(\d+)$/.exec(shown.line);
    if (!check(m, `${name}: the picture line "${shown.line}" reads as the renderers'`)) return;
    const k = Number(m[1]), n = Number(m[4]);
    const native = await nativePicture(build, clock, adapter, passes, k);
    check(native.line.startsWith(`picture ${k} ${m[2]} colour=${m[3]} points=`),
          `${name}: picture ${k} has the renderer's parameters (${native.line})`);
    check(shown.width === native.width && shown.height === native.height,
          `${name}: the canvas is ${shown.width}x${shown.height}, the mode ${native.width}x${native.height}`);
    // The expected screen: black, then the first n points in order (a later
    // point covers an earlier one); points off the screen are not drawn.
    const index = new Int16Array(native.width * native.height);
    for (const [x, y, colour] of native.pixels.slice(0, n))
        if (x >= 0 && y >= 0 && x < native.width && y < native.height)
            index[y * native.width + x] = colour;
    let differing = 0, first = null;
    for (let p = 0; p < index.length; ++p) {
        const [r, g, b] = native.palette[index[p]];
        const d = shown.data;
        if (d[4 * p] !== r || d[4 * p + 1] !== g || d[4 * p + 2] !== b || d[4 * p + 3] !== 255) {
            if (first === null) first = `(${p % native.width}, ${Math.floor(p / native.width)})`;
            ++differing;
        }
    }
    check(differing === 0 && n > 0 && n <= native.pixels.length,
          `${name}: the canvas is the renderer's picture ${k} after ${n} of ${native.pixels.length} points` +
          (differing ? `, but ${differing} pixels differ, the first at ${first}` : ''));
}

async function checkQuit(page, base) {
    await page.goto(`${base}?build=scatter&passes=0`);
    await waitFor(page, () => window.scatterRun.state === 'running' && window.scatterRun.picture,
                  'q: the program runs');
    await page.locator('#screen').press('q');
    if (await waitFor(page, ended, 'q ends the program')) {
        check(await page.evaluate(() => window.scatterRun.code) === 0, 'q: exit code 0');
        check((await message(page)).includes('ended, exit code 0'), 'q: "ended, exit code 0" shown');
        const [shownLine, lastLine] = await page.evaluate(() =>
            [document.getElementById('picture').textContent, window.scatterRun.picture]);
        check(/^picture 1 A=[0-9A-F]{12} .* points=\d+$/.test(shownLine) && shownLine === lastLine,
              `q: the page shows the last picture's line: "${shownLine}"`);
        const { data } = await snapshot(page);
        check(data.every((v, i) => i % 4 === 3 || v === 0), 'q: the picture was cleared from the canvas');
        check(await page.evaluate(() => document.activeElement.id) === 'start' &&
              await page.locator('#start').isVisible(), 'q: Start is offered again');
    }
    // Start again: a new run from the bar, with the clock of now in the link.
    await page.locator('#clock').fill('');
    await page.locator('#start').click();
    await waitFor(page, () => window.scatterRun.state === 'running' && window.scatterRun.picture,
                  'Start again runs the program');
    const href = await page.locator('#link').getAttribute('href');
    check(/[?&]clock=\d\d:\d\d:\d\d\.\d\d(&|$)/.test(href), `the link has the clock used: ${href}`);
    const first = await page.evaluate(() => window.scatterRun.picture.replace(/ colour=.*/, ''));
    await page.goto(new URL(href, base).href);
    await waitFor(page, () => window.scatterRun.picture, 'the link starts the program');
    const again = await page.evaluate(() => window.scatterRun.picture.replace(/ colour=.*/, ''));
    check(first === again, `the link reproduces the run: "${first}", then "${again}"`);
}

async function checkBreak(page, base) {
    await page.goto(`${base}?build=scatter87&passes=0`);
    await waitFor(page, () => window.scatterRun.picture, 'Ctrl+Break: the program runs');
    await page.locator('#screen').press('Control+Pause');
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
        await page.locator('#screen').press(key);
        await waitFor(page, (n) => (window.scatterRun.picture ?? '').startsWith(`picture ${n} `),
                      `${key} ends the picture: picture ${next} follows`, 2000, next);
    }
    check(await page.evaluate(() => window.scatterRun.state) === 'running', 'those keys do not end the program');
    // Page Down is 0 then 81, and 81 is Q.
    await page.locator('#screen').press('PageDown');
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
    for (const [query, says] of [
        ['pace=fast', 'pace must be points per second'],
        ['pace=0', 'pace must be points per second'],
        ['pace=100000001', 'pace must be points per second'],
        ['pace=%2B5', 'pace must be points per second'],
        ['adapter=xga', 'adapter must be one of'],
        ['clock=25:00:00.00', 'clock must be HH:MM:SS.hh'],
        ['build=scatter88', 'build must be scatter or scatter87'],
        ['passes=twelve', 'passes must be a whole number'],
        // One digit past what a 32-bit argument can hold, either way.
        ['passes=$123456789', 'passes must be a whole number'],
        ['passes=12345678901', 'passes must be a whole number'],
        ['speed=max', 'unknown setting "speed"'],
    ]) {
        await page.goto(`${base}?${query}`);
        const text = await message(page);
        check(text.includes('bad setting') && text.includes(says),
              `?${query} is named: "${text}"`);
        check(await page.evaluate(() => window.scatterRun.state) === 'idle', `?${query}: nothing runs`);
    }
    // The bar's fields follow the same rules.
    await page.goto(base);
    await page.locator('#clock').fill('1:2');
    await page.locator('#start').click();
    const text = await message(page);
    check(text.includes('clock must be HH:MM:SS.hh') &&
          await page.evaluate(() => window.scatterRun.state) === 'idle',
          `a bad clock on the bar is named and nothing runs: "${text}"`);
}

// --- the run ---

const scratch = mkdtempSync(join(tmpdir(), 'scatter-page-'));
const { server, url } = await startServer(siteDir);
const profile = join(scratch, 'profile');
const context = await launchChromium(profile, { width: 1000, height: 700 });
try {
    const page = context.pages()[0] ?? await context.newPage();
    page.on('pageerror', (e) => check(false, `no error on the page: ${e.message}`));
    const clocks = givenClocks.length ? givenClocks : [randomClock(), randomClock()];
    console.log(`clocks drawn at random: ${clocks.join(' ')} (give them to replay)`);
    const adapters = ['cga', 'mcga', 'ega', 'ega64', 'egamono', 'herc', 'vga', 'pc3270'];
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
} finally {
    await context.close();
    server.kill();
    rmSync(scratch, { recursive: true, force: true });
}
console.log(failures.length ? `${failures.length} checks failed` : 'all checks passed');
process.exit(failures.length ? 1 : 0);
