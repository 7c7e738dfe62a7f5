// The renderers built for wasm and run under node print exactly what the
// native renderers print: screen line, every pixel and every picture line,
// for a table of clocks, adapters and pass limits in both builds, plus clocks
// drawn at random (printed, so that a failure can be replayed with --clock).
//   node renderers_match.mjs NATIVE_DIR WASM_DIR [CLOCK...]
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { randomClock } from './clocks.mjs';

const [nativeDir, wasmDir, ...givenClocks] = process.argv.slice(2);
if (!nativeDir || !wasmDir) {
    console.error('usage: node renderers_match.mjs NATIVE_DIR WASM_DIR [CLOCK...]');
    process.exit(2);
}

const drawn = [randomClock(), randomClock(), randomClock()];
console.log(`clocks drawn at random: ${drawn.join(' ')}`);
const fixed = ['00:00:00.00', '13:45:30.25', '23:59:59.99', '12:00:00.50'];
const adapters = ['cga', 'mcga', 'ega', 'ega64', 'egamono', 'herc', 'vga', 'pc3270'];

// Fixed clocks on every adapter at 3 passes; the clocks given or drawn at the
// default 12 and at 40 passes on vga and a single pass on cga. Three pictures
// each, so that the generator moves on.
const cases = [];
for (const build of ['scatter', 'scatter87']) {
    if (!givenClocks.length)
        for (const clock of fixed)
            for (const adapter of adapters) cases.push({ build, clock, adapter, passes: 3 });
    for (const clock of givenClocks.length ? givenClocks : drawn) {
        cases.push({ build, clock, adapter: 'vga', passes: 12 });
        cases.push({ build, clock, adapter: 'vga', passes: 40 });
        cases.push({ build, clock, adapter: 'cga', passes: 1 });
    }
}

function run(command, args) {
    return new Promise((resolve) => {
        execFile(command, args, { maxBuffer: 1 << 30, encoding: 'latin1' }, (error, out, err) =>
            resolve({ out, err, code: error ? (error.code ?? -1) : 0 }));
    });
}

let failures = 0;
async function check(c) {
    const args = ['--clock', c.clock, '--adapter', c.adapter, '--passes', String(c.passes),
                  '--pictures', '3', '--pixels'];
    const [native, wasm] = await Promise.all([
        run(join(nativeDir, `${c.build}-render`), args),
        run('node', [join(wasmDir, `${c.build}-render.js`), ...args])]);
    const name = `${c.build}-render ${args.join(' ')}`;
    if (native.code !== 0) {
        console.log(`FAIL ${name}: the native renderer ended with ${native.code}: ${native.err}`);
        ++failures;
        return;
    }
    if (wasm.code !== native.code || wasm.out !== native.out) {
        const a = native.out.split('\n'), b = wasm.out.split('\n');
        let line = 0;
        while (line < a.length && a[line] === b[line]) ++line;
        console.log(`FAIL ${name}: exit ${native.code} native, ${wasm.code} wasm; ` +
                    `line ${line + 1}: native "${a[line]}", wasm "${b[line]}"`);
        ++failures;
        return;
    }
    const lines = native.out.split('\n');
    console.log(`same: ${name} (${lines.length - 1} lines; ${lines.at(-2)})`);
}
// A few cases at a time: each is two processes.
const waiting = [...cases];
await Promise.all(Array.from({ length: 4 }, async () => {
    while (waiting.length) await check(waiting.shift());
}));
console.log(`${cases.length - failures} of ${cases.length} cases the same`);
process.exit(failures ? 1 : 0);
