// The renderers of another build print exactly what the native renderers
// print: screen line, every pixel and every picture line, for a table of
// clocks, adapters and pass limits in both builds, plus cases drawn at random
// from a seed that is printed (--seed replays them). The other build is the
// wasm one run under node, or, when an emulator command follows its folder,
// a build for another CPU run under that emulator (qemu-user).
//   node renderers_match.mjs [--random N] [--seed S] [--no-table] [--jobs J]
//        [--clock C]... NATIVE_DIR OTHER_DIR [EMULATOR ARG...]
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { adapterNames } from './adapters.mjs';
import { randomSeed, seededClocks } from './clocks.mjs';

const usage = 'usage: node renderers_match.mjs [--random N] [--seed S] [--no-table] [--jobs J] ' +
              '[--clock C]... NATIVE_DIR OTHER_DIR [EMULATOR ARG...]';
const options = { random: 3, seed: randomSeed(), table: true, jobs: 4, clocks: [] };
const args = process.argv.slice(2);
const whole = (text) => (/^[0-9]+$/.test(text ?? '') ? Number(text) : NaN);
while (args.length && args[0].startsWith('--')) {
    const option = args.shift();
    if (option === '--no-table') options.table = false;
    else if (option === '--random') options.random = whole(args.shift());
    else if (option === '--seed') options.seed = whole(args.shift());
    else if (option === '--jobs') options.jobs = whole(args.shift());
    else if (option === '--clock') options.clocks.push(args.shift());
    else options.random = NaN;
}
const [nativeDir, otherDir, ...emulator] = args;
if (!nativeDir || !otherDir || Number.isNaN(options.random) || Number.isNaN(options.seed) ||
    !(options.jobs >= 1) || options.clocks.some((c) => !/^\d\d:\d\d:\d\d\.\d\d$/.test(c ?? ''))) {
    console.error(usage);
    process.exit(2);
}

const adapters = adapterNames();
const builds = ['scatter', 'scatter87'];

// The table: fixed clocks on every adapter at 3 passes, and at a single pass,
// the default 12 and 40 on vga and cga; three pictures each, so that the
// generator moves on. Then the clocks given, and the cases drawn from the
// seed: a clock, an adapter and a pass limit from 1 to 40 each.
const cases = [];
if (options.table) {
    const fixed = ['00:00:00.00', '13:45:30.25', '23:59:59.99', '12:00:00.50'];
    for (const build of builds) {
        for (const clock of fixed) {
            for (const adapter of adapters) cases.push({ build, clock, adapter, passes: 3 });
            for (const passes of [1, 12, 40])
                for (const adapter of ['vga', 'cga']) cases.push({ build, clock, adapter, passes });
        }
    }
}
for (const clock of options.clocks)
    for (const build of builds) cases.push({ build, clock, adapter: 'vga', passes: 12 });
if (options.random) {
    console.log(`${options.random} cases drawn from seed ${options.seed} (--seed ${options.seed} replays them)`);
    const draw = seededClocks(options.seed);
    for (let i = 0; i < options.random; ++i) {
        const { clock, next } = draw();
        cases.push({ build: builds[next(2)], clock, adapter: adapters[next(adapters.length)],
                     passes: 1 + next(40) });
    }
}

function run(command, commandArgs) {
    return new Promise((resolve) => {
        execFile(command, commandArgs, { maxBuffer: 1 << 30, encoding: 'latin1' },
                 (error, out, err) => resolve({ out, err, code: error ? (error.code ?? -1) : 0 }));
    });
}

// The other build's renderer: under node, or under the emulator.
function runOther(build, renderArgs) {
    if (emulator.length)
        return run(emulator[0], [...emulator.slice(1), join(otherDir, `${build}-render`), ...renderArgs]);
    return run('node', [join(otherDir, `${build}-render.js`), ...renderArgs]);
}

let failures = 0;
async function check(c) {
    const renderArgs = ['--clock', c.clock, '--adapter', c.adapter, '--passes', String(c.passes),
                        '--pictures', '3', '--pixels'];
    const [native, other] = await Promise.all([
        run(join(nativeDir, `${c.build}-render`), renderArgs), runOther(c.build, renderArgs)]);
    const name = `${c.build}-render ${renderArgs.join(' ')}`;
    if (native.code !== 0) {
        console.log(`FAIL ${name}: the native renderer ended with ${native.code}: ${native.err}`);
        ++failures;
        return;
    }
    if (other.code !== native.code || other.out !== native.out) {
        const a = native.out.split('\n'), b = other.out.split('\n');
        let line = 0;
        while (line < a.length && a[line] === b[line]) ++line;
        console.log(`FAIL ${name}: exit ${native.code} native, ${other.code} other (${other.err.trim()}); ` +
                    `line ${line + 1}: native "${a[line]}", other "${b[line]}"`);
        ++failures;
        return;
    }
    const lines = native.out.split('\n');
    console.log(`same: ${name} (${lines.length - 1} lines; ${lines.at(-2)})`);
}
// A few cases at a time: each is two processes.
const waiting = [...cases];
await Promise.all(Array.from({ length: options.jobs }, async () => {
    while (waiting.length) await check(waiting.shift());
}));
console.log(`${cases.length - failures} of ${cases.length} cases the same, ${failures} mismatches`);
process.exit(failures ? 1 : 0);
