// Not a test: figures of the web page in headless Chromium, printed.
//   node measure.mjs SITE_DIR [SECONDS]
// For each program: the time from the start of the page's load to its first
// picture (a picture line with points drawn), the bytes it downloads, the
// CPU all of Chromium uses at the default pace with the default pass limit
// and with none, per process type (from /proc: the browser, renderer, GPU
// and utility processes; and the page's own TaskDuration over CDP) and over
// the idle page measured once settled, the points per second at max, the
// animation frames per second and the longest time between two frames at
// either pace.
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, startServer } from './harness.mjs';

const [siteDir, secondsText = '10'] = process.argv.slice(2);
const seconds = Number(secondsText);
if (!siteDir || !(seconds > 0)) {
    console.error('usage: node measure.mjs SITE_DIR [SECONDS]');
    process.exit(2);
}

// CPU seconds (user + system) of every process of this profile's Chromium
// (the browser process and all its descendants: renderers, the GPU process,
// utilities, zygotes), by process type.
function chromiumCpu() {
    const tick = 100; // USER_HZ on Linux
    const processes = new Map();
    for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
        try {
            const command = readFileSync(`/proc/${pid}/cmdline`, 'latin1').split(/[\0 ]/);
            const fields = readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
            const type = command.find((a) => a.startsWith('--type='))?.slice(7) ?? 'browser';
            const utility = command.find((a) => a.startsWith('--utility-sub-type='));
            processes.set(pid, { parent: fields[1], command,
                                 type: utility ? `utility ${utility.slice(19).replace(/^.*\./, '')}` : type,
                                 cpu: (Number(fields[11]) + Number(fields[12])) / tick });
        } catch { /* gone */ }
    }
    const ours = new Set([...processes].filter(([, p]) =>
        p.type === 'browser' && p.command.includes(`--user-data-dir=${profile}`)).map(([pid]) => pid));
    for (let grown = true; grown;) {
        grown = false;
        for (const [pid, p] of processes)
            if (!ours.has(pid) && ours.has(p.parent)) ours.add(pid), grown = true;
    }
    const byType = {};
    for (const pid of ours) {
        const p = processes.get(pid);
        byType[p.type] = (byType[p.type] ?? 0) + p.cpu;
    }
    return byType;
}

// The share of a core each process type used between two readings.
function cpuShares(before, after, wall) {
    const shares = {};
    let total = 0;
    for (const type of new Set([...Object.keys(before), ...Object.keys(after)])) {
        const share = ((after[type] ?? 0) - (before[type] ?? 0)) / wall;
        shares[type] = share;
        total += share;
    }
    return { shares, total };
}

// Watches the page's thread: animation frames, and the longest time between
// two of them (what a user waits for at worst to see the page move).
const watch = () => {
    window.watched = { frames: 0, longest: 0, last: null };
    const frame = (now) => {
        const w = window.watched;
        ++w.frames;
        if (w.last !== null) w.longest = Math.max(w.longest, now - w.last);
        w.last = now;
        requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
};

const pointsOf = (line) => {
    const m = /^picture (\d+) .* points=(\d+)$/.exec(line ?? '');
    return m ? (Number(m[1]) - 1) * 12012 + Number(m[2]) : 0;
};

// The CPU shares over `measure()` once the browser has settled: at least
// 8 s, then 2-second windows until two in a row agree to within a tenth of
// a per cent of a core (or 30 s have passed), then the measured span itself.
async function settled(measure) {
    await new Promise((resolve) => setTimeout(resolve, 8000));
    let previous = null;
    for (const deadline = Date.now() + 30000; Date.now() < deadline;) {
        const wall0 = Date.now(), cpu0 = chromiumCpu();
        await new Promise((resolve) => setTimeout(resolve, 2000));
        const { total } = cpuShares(cpu0, chromiumCpu(), (Date.now() - wall0) / 1000);
        if (previous !== null && Math.abs(total - previous) < 0.001) break;
        previous = total;
    }
    const wall0 = Date.now(), cpu0 = chromiumCpu();
    await measure();
    return cpuShares(cpu0, chromiumCpu(), (Date.now() - wall0) / 1000);
}

const scratch = mkdtempSync(join(tmpdir(), 'scatter-measure-'));
const profile = join(scratch, 'profile');
const { server, url } = await startServer(siteDir);
const context = await launchChromium(profile, { width: 1280, height: 900 });
try {
    const page = context.pages()[0] ?? await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const taskDuration = async () => (await cdp.send('Performance.getMetrics')).metrics
        .find((m) => m.name === 'TaskDuration').value;
    // The browser with the page open and nothing running: what the page's
    // figures below are over.
    // Measured settled: for some seconds after it loads the browser is
    // still starting (the worker installing its copy, the code compiled
    // again), several times what it uses at rest.
    await page.goto(url);
    await page.evaluate(() => navigator.serviceWorker?.ready);
    const idle = await settled(() => page.waitForTimeout(seconds * 1000));
    const perProcess = (cpu) => Object.entries(cpu.shares).sort((a, b) => b[1] - a[1])
        .map(([type, share]) => `${type} ${(100 * share).toFixed(1)} %`).join(', ');
    console.log(`the page idle: all of Chromium ${(100 * idle.total).toFixed(1)} % of a core (${perProcess(idle)})`);
    for (const build of ['scatter', 'scatter87']) {
        // The default pace, first with the default pass limit (a picture of
        // 12 passes, then a cleared screen and the next: what a visitor
        // sees), then with no limit (one picture that grows for good, whose
        // presents change fewer pixels). The first load also gives the time
        // to the first picture and the bytes downloaded.
        let bytes = 0, first = null;
        const counting = (response) => response.body().then((b) => { bytes += b.length; }, () => {});
        page.on('response', counting);
        for (const [what, passes] of [['the default pass limit', ''], ['passes=0', '&passes=0']]) {
            await page.goto(`${url}?build=${build}&clock=13:45:30.25${passes}`);
            await page.waitForFunction(() => window.scatterRun.firstPicture !== null);
            first ??= await page.evaluate(() => window.scatterRun.firstPicture);
            // A few seconds for the browser's start-up work (the wasm compiled
            // again in its optimising tier) to pass.
            await page.waitForTimeout(3000);
            page.off('response', counting);
            // The CPU with nothing else on the page, then the animation
            // frames (watching them makes frames of its own).
            const wall0 = Date.now(), cpu0 = chromiumCpu(), task0 = await taskDuration();
            await page.waitForTimeout(seconds * 1000);
            const wall = (Date.now() - wall0) / 1000;
            const cpu = cpuShares(cpu0, chromiumCpu(), wall), task = (await taskDuration() - task0) / wall;
            await page.evaluate(watch);
            await page.waitForTimeout(3000);
            const paced = await page.evaluate(() => ({ ...window.watched, line: window.scatterRun.picture }));
            if (passes === '')
                console.log(`${build}: first picture ${first.toFixed(0)} ms after the load began; ` +
                            `${bytes} bytes downloaded`);
            console.log(`${build} at 5000 points/s, ${what}: all of Chromium ${(100 * cpu.total).toFixed(1)} % of a core (` +
                        `${perProcess(cpu)}; /proc), ${(100 * (cpu.total - idle.total)).toFixed(1)} % over the idle page; ` +
                        `page tasks ${(100 * task).toFixed(1)} % (CDP TaskDuration); ` +
                        `${(paced.frames / 3).toFixed(1)} frames/s; longest frame ${paced.longest.toFixed(1)} ms; ` +
                        `${pointsOf(paced.line)} points in ${(wall + 6).toFixed(1)} s`);
        }
        // Max.
        await page.goto(`${url}?build=${build}&passes=0&clock=13:45:30.25&pace=max`);
        await page.waitForFunction(() => window.scatterRun.firstPicture !== null);
        await page.evaluate(watch);
        const start = await page.evaluate(() => [performance.now(), window.scatterRun.picture]);
        await page.waitForTimeout(seconds * 1000);
        const end = await page.evaluate(() => [performance.now(), window.scatterRun.picture, window.watched]);
        const rate = (pointsOf(end[1]) - pointsOf(start[1])) / ((end[0] - start[0]) / 1000);
        console.log(`${build} at max: ${(rate / 1e6).toFixed(2)} M points/s; ` +
                    `${(end[2].frames / ((end[0] - start[0]) / 1000)).toFixed(1)} frames/s; ` +
                    `longest frame ${end[2].longest.toFixed(1)} ms`);
    }
} finally {
    await context.close();
    server.kill();
    rmSync(scratch, { recursive: true, force: true });
}
