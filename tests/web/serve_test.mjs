// web/serve.mjs on a free port against a small site folder:
//   node serve_test.mjs
// what it serves and what it refuses (paths, symbolic links out of the
// folder, methods), revalidation (ETag, Last-Modified, 304), gzip, a file
// that cannot be read (500, and the server goes on), redirects that stay on
// the server, and the command line (bad ports, a busy port, a missing
// folder: one line and exit code 2).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, renameSync, rmSync, symlinkSync, unlinkSync, utimesSync,
         writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

// As root every file is readable; the server then runs as nobody, so that
// an unreadable file is one. It runs from a copy in the scratch folder,
// which nobody can read wherever the tree is.
const asUser = process.getuid?.() === 0 ? { uid: 65534, gid: 65534 } : {};

const scratch = mkdtempSync(join(tmpdir(), 'scatter-serve-'));
const serveScript = join(scratch, 'serve.mjs');
copyFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../web/serve.mjs'), serveScript);
chmodSync(serveScript, 0o644);
const site = join(scratch, 'site');
const script = 'let picture = 1;\n'.repeat(400);

function makeSite() {
    mkdirSync(join(site, 'sub'), { recursive: true });
    mkdirSync(join(site, 'empty'));
    mkdirSync(join(site, 'd é'));
    writeFileSync(join(site, 'index.html'), '<!DOCTYPE html><title>top</title>\n');
    writeFileSync(join(site, 'page.js'), script);
    writeFileSync(join(site, 'sub', 'index.html'), '<!DOCTYPE html><title>sub</title>\n');
    writeFileSync(join(site, 'a b.txt'), 'spaced\n');
    writeFileSync(join(site, 'icon.png'), Buffer.alloc(2000, 7));
    writeFileSync(join(site, 'locked.txt'), 'secret\n');
    chmodSync(join(site, 'locked.txt'), 0o000);
    writeFileSync(join(scratch, 'outside.txt'), 'outside the folder\n');
    mkdirSync(join(scratch, 'outdir'));
    writeFileSync(join(scratch, 'outdir', 'index.html'), 'outside\n');
    // A sibling whose name starts with the folder's: outside all the same.
    mkdirSync(join(scratch, 'site2'));
    writeFileSync(join(scratch, 'site2', 'index.html'), 'a sibling\n');
    symlinkSync('/etc/passwd', join(site, 'leak.txt'));
    symlinkSync('../outside.txt', join(site, 'up.txt'));
    symlinkSync(join(scratch, 'outdir'), join(site, 'outdir'));
    symlinkSync('../site2', join(site, 'sibling'));
    symlinkSync('page.js', join(site, 'alias.js'));
    symlinkSync('sub', join(site, 'alias'));
    symlinkSync('loop', join(site, 'loop'));
    execFileSync('mkfifo', [join(site, 'pipe')]);
    for (const path of [scratch, site, join(site, 'sub'), join(site, 'd é'), join(scratch, 'outdir'),
                        join(scratch, 'site2')])
        chmodSync(path, 0o755);
}

// The server on `folder` and `port`; resolves to { child, url } when it
// listens, or to { code, out, err } when it ends first.
function startServe(folder, port) {
    return new Promise((resolve) => {
        const child = spawn(process.execPath, [serveScript, ...(folder === null ? [] : [folder]),
                                               ...(port === null ? [] : [port])],
                            { stdio: ['ignore', 'pipe', 'pipe'], ...asUser });
        let out = '', err = '';
        child.stdout.on('data', (chunk) => {
            out += chunk;
            const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
            if (m) resolve({ child, url: m[0], port: Number(m[1]) });
        });
        child.stderr.on('data', (chunk) => { err += chunk; });
        child.on('exit', (code) => resolve({ code, out, err }));
    });
}

// One request as it is written (the path is not normalised); resolves to
// { status, headers, body } with the body as bytes.
function get(path, { method = 'GET', headers = {} } = {}) {
    return new Promise((resolve, reject) => {
        const req = request({ host: '127.0.0.1', port: server.port, path, method, headers,
                              agent: false }, (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => resolve({ status: res.statusCode, headers: res.headers,
                                          body: Buffer.concat(chunks) }));
            res.on('error', reject);
        });
        req.on('error', reject);
        req.end();
    });
}

let server;
before(async () => {
    makeSite();
    server = await startServe(site, '0');
    assert.ok(server.url, `the server listens: ${server.err}`);
});
after(() => {
    server?.child?.kill();
    rmSync(scratch, { recursive: true, force: true });
});

test('paths: regular files inside the folder only, a folder as its index', async () => {
    const html = '<!DOCTYPE html><title>top</title>\n';
    for (const [path, status, body] of [
        ['/', 200, html],
        ['/index.html', 200, html],
        ['/?clock=10:00:00.00', 200, html],
        ['/sub/', 200, '<!DOCTYPE html><title>sub</title>\n'],
        ['/alias/', 200, '<!DOCTYPE html><title>sub</title>\n'],
        ['/alias.js', 200, script],
        ['/a%20b.txt', 200, 'spaced\n'],
        ['//index.html', 200, html],
        ['/sub/../index.html', 200, html],
        ['/sub/..', 200, html],
        ['//example.com/..', 200, html],
        ['/%2e%2e/outside.txt', 404],
        ['/..%2foutside.txt', 404],
        ['/leak.txt', 404],
        ['/up.txt', 404],
        ['/outdir/', 404],
        ['/outdir/index.html', 404],
        ['/sibling/', 404],
        ['/sibling/index.html', 404],
        ['/loop', 404],
        ['/pipe', 404],
        ['/empty/', 404],
        ['/missing.html', 404],
        ['/index.html/', 404],
        ['/page.js/', 404],
        ['/index.html/x', 404],
        ['/%00', 400],
        ['/%zz', 400],
    ]) {
        const r = await get(path);
        assert.equal(r.status, status, `${path}: status`);
        if (body !== undefined) assert.equal(r.body.toString(), body, `${path}: body`);
        if (status !== 200) assert.ok(!r.body.includes('root:'), `${path}: nothing of /etc/passwd`);
    }
});

test('redirects: a folder without its slash, to a path on this server', async () => {
    for (const [path, location] of [
        ['/sub', '/sub/'],
        ['/sub?build=scatter87', '/sub/?build=scatter87'],
        ['/alias', '/sub/'],
        ['/d%20%C3%A9', '/d%20%C3%A9/'],
        ['/%2f%2fexample.com%2f..', '/'],
        ['/%2F%2Fexample.com%2F%2E%2E', '/'],
        ['/%5c%5cexample.com%2f..', '/'],
        ['/%2f%2fsub', '/sub/'],
    ]) {
        const r = await get(path);
        assert.equal(r.status, 301, `${path}: status`);
        assert.equal(r.headers.location, location, `${path}: Location`);
        // Where a browser goes: still this server.
        const target = new URL(r.headers.location, server.url);
        assert.equal(target.host, new URL(server.url).host, `${path}: stays on the server`);
    }
});

test('methods: GET and HEAD; anything else is 405 with Allow', async () => {
    for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH', 'TRACE']) {
        const r = await get('/index.html', { method });
        assert.equal(r.status, 405, method);
        assert.equal(r.headers.allow, 'GET, HEAD', `${method}: Allow`);
    }
    for (const encoding of ['identity', 'gzip']) {
        const headers = { 'Accept-Encoding': encoding };
        const full = await get('/page.js', { headers });
        const head = await get('/page.js', { method: 'HEAD', headers });
        assert.equal(head.status, 200);
        assert.equal(head.body.length, 0, 'HEAD has no body');
        for (const name of ['content-type', 'content-length', 'content-encoding', 'etag', 'last-modified'])
            assert.equal(head.headers[name], full.headers[name], `${encoding}: HEAD's ${name} is GET's`);
    }
});

test('revalidation: ETag and Last-Modified, 304 while unchanged', async () => {
    const first = await get('/page.js');
    const { etag } = first.headers, modified = first.headers['last-modified'];
    assert.match(etag, /^"[^"]+"$/);
    assert.ok(!Number.isNaN(Date.parse(modified)));
    assert.equal(first.headers['cache-control'], 'no-cache');
    for (const [headers, status] of [
        [{ 'If-None-Match': etag }, 304],
        [{ 'If-None-Match': `W/${etag}` }, 304],
        [{ 'If-None-Match': `"other", ${etag}` }, 304],
        [{ 'If-None-Match': '*' }, 304],
        [{ 'If-None-Match': '"other"' }, 200],
        [{ 'If-Modified-Since': modified }, 304],
        [{ 'If-Modified-Since': new Date(Date.parse(modified) + 60000).toUTCString() }, 304],
        [{ 'If-Modified-Since': new Date(Date.parse(modified) - 1000).toUTCString() }, 200],
        [{ 'If-Modified-Since': 'yesterday' }, 200],
        // If-None-Match decides when both are given.
        [{ 'If-None-Match': '"other"', 'If-Modified-Since': modified }, 200],
    ]) {
        const r = await get('/page.js', { headers });
        assert.equal(r.status, status, JSON.stringify(headers));
        if (status === 304) {
            assert.equal(r.body.length, 0);
            assert.equal(r.headers.etag, etag, '304 carries the ETag');
        } else {
            assert.equal(r.body.toString(), script);
        }
    }
    // The gzipped form is another representation with its own tag.
    const gz = await get('/page.js', { headers: { 'Accept-Encoding': 'gzip' } });
    assert.notEqual(gz.headers.etag, etag);
    assert.equal((await get('/page.js', { headers: { 'Accept-Encoding': 'gzip',
                                                      'If-None-Match': gz.headers.etag } })).status, 304);
    // A change to the file is a new tag and a full answer.
    const later = new Date(Date.parse(modified) + 5000);
    writeFileSync(join(site, 'page.js'), script + '// changed\n');
    utimesSync(join(site, 'page.js'), later, later);
    try {
        const changed = await get('/page.js', { headers: { 'If-None-Match': etag } });
        assert.equal(changed.status, 200);
        assert.notEqual(changed.headers.etag, etag);
        assert.equal(changed.body.toString(), script + '// changed\n');
        assert.equal((await get('/page.js', { headers: { 'If-Modified-Since': modified } })).status, 200);
    } finally {
        writeFileSync(join(site, 'page.js'), script);
    }
});

test('gzip: when the client accepts it, for text and wasm, not for PNG', async () => {
    for (const [accept, gzipped] of [
        ['gzip', true], ['gzip, deflate, br', true], ['br;q=1.0, gzip;q=0.8', true], ['x-gzip', true],
        ['*', true], ['GZIP', true], ['gzip;q=0', false], ['*, gzip;q=0', false], ['*;q=0', false],
        ['br', false], ['identity', false], [undefined, false],
    ]) {
        const r = await get('/page.js', { headers: accept === undefined ? {} : { 'Accept-Encoding': accept } });
        assert.equal(r.status, 200);
        assert.equal(r.headers.vary, 'Accept-Encoding');
        if (gzipped) {
            assert.equal(r.headers['content-encoding'], 'gzip', `${accept}: gzipped`);
            assert.ok(r.body.length < script.length / 4, `${accept}: smaller`);
            assert.equal(gunzipSync(r.body).toString(), script, `${accept}: the file`);
        } else {
            assert.equal(r.headers['content-encoding'], undefined, `${accept}: not gzipped`);
            assert.equal(r.headers['content-length'], String(script.length));
            assert.equal(r.body.toString(), script);
        }
    }
    const png = await get('/icon.png', { headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(png.headers['content-encoding'], undefined);
    assert.equal(png.headers['content-type'], 'image/png');
    assert.equal(png.body.length, 2000);
});

test('a file that cannot be read is 500, and the server goes on', async () => {
    for (let i = 0; i < 3; ++i) {
        const r = await get('/locked.txt');
        assert.equal(r.status, 500);
        assert.ok(!r.body.includes('secret'));
        assert.equal((await get('/index.html')).status, 200, 'served after it');
    }
    // A file removed and made again (whole, by a rename) while it is asked
    // for, as a rebuild does: each answer is the whole file or an error,
    // and the server stays up.
    const path = join(site, 'rebuilt.js');
    let rebuilding = true;
    const rebuild = (async () => {
        while (rebuilding) {
            writeFileSync(`${path}.new`, script);
            renameSync(`${path}.new`, path);
            await new Promise((r) => setImmediate(r));
            unlinkSync(path);
            await new Promise((r) => setImmediate(r));
        }
    })();
    const seen = new Set();
    try {
        for (let i = 0; i < 200; ++i) {
            const r = await get('/rebuilt.js');
            seen.add(r.status);
            assert.ok([200, 404, 500].includes(r.status), `status ${r.status}`);
            if (r.status === 200) assert.equal(r.body.toString(), script, 'a whole file');
        }
    } finally {
        rebuilding = false;
        await rebuild;
    }
    assert.equal((await get('/index.html')).status, 200, `up after answers ${[...seen]}`);
    assert.equal(server.child.exitCode, null, 'the server is still running');
});

test('the command line: one line and exit code 2 for what cannot be served', async () => {
    const usage = /^usage: node web\/serve\.mjs FOLDER \[PORT\]/;
    writeFileSync(join(scratch, 'file'), 'x');
    for (const [folder, port, says] of [
        [site, '1e3', usage], [site, '-1', usage], [site, '65536', usage], [site, '0x50', usage],
        [site, ' 80', usage], [site, '80.0', usage], [site, '+80', usage], [site, '', usage],
        [site, '99999999999999999999', usage], [null, null, usage],
        [join(scratch, 'missing'), '0', /^serve: cannot serve .*missing: no such folder$/],
        [join(scratch, 'file'), '0', /^serve: .*file is not a folder$/],
        [site, String(server.port), new RegExp(`^serve: port ${server.port} is in use$`)],
    ]) {
        const r = await startServe(folder, port);
        if (r.child) r.child.kill();
        assert.equal(r.code, 2, `${folder} "${port}": exit code 2 (${r.out}${r.err})`);
        assert.equal(r.out, '', `${folder} "${port}": nothing on stdout`);
        const lines = r.err.split('\n').filter((l) => l !== '');
        assert.equal(lines.length, 1, `${folder} "${port}": one line: ${r.err}`);
        assert.match(lines[0], says);
    }
    // The largest port is a port (it may be taken; then it says so).
    const top = await startServe(site, '65535');
    if (top.child) top.child.kill();
    else assert.match(top.err, /^serve: port 65535 is in use\n$/);
});
