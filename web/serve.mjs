// A static file server for the web page, on localhost only:
//   node web/serve.mjs FOLDER [PORT]
// PORT (a whole decimal number, 0 to 65535) is 0 by default: a free port.
// Prints the page's address when it listens; serves GET and HEAD of regular
// files whose real path (symbolic links resolved) is inside FOLDER's real
// path, and nothing else. Responses carry an ETag and Last-Modified and
// are revalidated on every use (304 when unchanged); text, scripts and
// wasm are sent gzipped to a client that accepts it. A folder that cannot
// be served or a port that cannot be listened on is one line on stderr and
// exit code 2.
import { createServer } from 'node:http';
import { constants, promises as fs } from 'node:fs';
import { extname, join, relative, sep } from 'node:path';
import { pipeline } from 'node:stream';
import { createGzip } from 'node:zlib';

const usage = 'usage: node web/serve.mjs FOLDER [PORT]  (PORT a whole number 0-65535, 0 for a free one)';
const [folder, portText = '0', ...extra] = process.argv.slice(2);

function quit(line) {
    console.error(line);
    process.exit(2);
}

if (!folder || extra.length || !/^[0-9]{1,5}$/.test(portText) || Number(portText) > 65535) quit(usage);
const port = Number(portText);

let root;
try {
    root = await fs.realpath(folder);
    if (!(await fs.stat(root)).isDirectory()) quit(`serve: ${folder} is not a folder`);
} catch (e) {
    quit(`serve: cannot serve ${folder}: ${e.code === 'ENOENT' ? 'no such folder' : e.message}`);
}

const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon', '.txt': 'text/plain; charset=utf-8', '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
};
// What gains from gzip: text of any kind and wasm (PNG is compressed already).
const compressible = /^text\/|^application\/(wasm|json|manifest\+json)|^image\/svg/;

function fail(response, status, text, headers = {}) {
    response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
    response.end(`${text}\n`);
}

// Whether the Accept-Encoding header value takes gzip (a q of 0 refuses it).
function acceptsGzip(header) {
    let gzip = null, any = null;
    for (const part of (header ?? '').split(',')) {
        const [name, ...params] = part.trim().toLowerCase().split(';').map((s) => s.trim());
        const q = params.find((p) => p.startsWith('q='));
        const weight = q ? Number(q.slice(2)) : 1;
        if (name === 'gzip' || name === 'x-gzip') gzip = weight > 0;
        else if (name === '*') any = weight > 0;
    }
    return gzip ?? any ?? false;
}

// Whether If-None-Match (a list of tags, or *) matches `tag`, compared
// weakly as revalidation does.
function matchesTag(header, tag) {
    const strip = (t) => t.trim().replace(/^W\//, '');
    return header.split(',').some((t) => t.trim() === '*' || strip(t) === strip(tag));
}

// The real path of `path` if it is inside the root, else null.
async function contained(path) {
    let real;
    try {
        real = await fs.realpath(path);
    } catch {
        return null;
    }
    return real === root || real.startsWith(root.endsWith(sep) ? root : root + sep) ? real : null;
}

// The address of the real path `real` (inside the root) as a path from the
// server's top: one leading slash, each name escaped, so no redirect can
// name another host.
function addressOf(real, trailingSlash) {
    const names = relative(root, real).split(sep).filter((n) => n !== '');
    const path = `/${names.map(encodeURIComponent).join('/')}`;
    return trailingSlash && path !== '/' ? `${path}/` : path;
}

async function serve(request, response) {
    if (request.method !== 'GET' && request.method !== 'HEAD')
        return fail(response, 405, 'method not allowed', { Allow: 'GET, HEAD' });
    let url, path;
    try {
        // A path is taken as a path, even one that starts with //.
        url = new URL(request.url.startsWith('/') ? `http://localhost${request.url}` : request.url);
        path = decodeURIComponent(url.pathname);
    } catch {
        return fail(response, 400, 'bad request');
    }
    if (path.includes('\0')) return fail(response, 400, 'bad request');
    const asFolder = path.endsWith('/');
    let real = await contained(join(root, path));
    if (!real) return fail(response, 404, 'not found');
    let info;
    try {
        info = await fs.stat(real);
    } catch {
        return fail(response, 404, 'not found');
    }
    if (info.isDirectory()) {
        if (!asFolder) {
            response.writeHead(301, { Location: addressOf(real, true) + url.search });
            return response.end();
        }
        real = await contained(join(real, 'index.html'));
        if (!real) return fail(response, 404, 'not found');
        try {
            info = await fs.stat(real);
        } catch {
            return fail(response, 404, 'not found');
        }
    } else if (asFolder) {
        return fail(response, 404, 'not found'); // a file is not a folder
    }
    if (!info.isFile()) return fail(response, 404, 'not found');

    // The file is opened once and everything below is of that open file:
    // a rebuild that replaces or removes it meanwhile does not mix two
    // versions. Not blocking, in case it was swapped for a pipe.
    let file;
    try {
        file = await fs.open(real, constants.O_RDONLY | constants.O_NONBLOCK);
        info = await file.stat();
        if (!info.isFile()) throw new Error('no longer a regular file');
    } catch (e) {
        await file?.close().catch(() => {});
        console.error(`serve: ${real}: ${e.message}`);
        return fail(response, 500, 'the file cannot be read');
    }

    const type = types[extname(real)] ?? 'application/octet-stream';
    const gzip = compressible.test(type) && info.size > 0 && acceptsGzip(request.headers['accept-encoding']);
    const version = `${info.ino.toString(36)}-${info.size.toString(36)}-${info.mtimeMs.toString(36)}`;
    const headers = {
        'Content-Type': type,
        ETag: `"${version}${gzip ? '-gz' : ''}"`,
        'Last-Modified': info.mtime.toUTCString(),
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
    };
    if (compressible.test(type)) headers.Vary = 'Accept-Encoding';

    const ifNoneMatch = request.headers['if-none-match'];
    const ifModifiedSince = Date.parse(request.headers['if-modified-since'] ?? '');
    const unchanged = ifNoneMatch !== undefined ? matchesTag(ifNoneMatch, headers.ETag)
        : !Number.isNaN(ifModifiedSince) && Math.floor(info.mtimeMs / 1000) * 1000 <= ifModifiedSince;
    if (unchanged) {
        await file.close().catch(() => {});
        response.writeHead(304, headers);
        return response.end();
    }
    // The gzipped length is known only once it is sent.
    if (gzip) headers['Content-Encoding'] = 'gzip';
    else headers['Content-Length'] = info.size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD' || info.size === 0) {
        await file.close().catch(() => {});
        return response.end();
    }
    const stream = file.createReadStream({ start: 0, end: info.size - 1 });
    // A read that fails once the answer has begun can only cut it short.
    const done = (e) => {
        if (e && e.code !== 'ERR_STREAM_PREMATURE_CLOSE') console.error(`serve: ${real}: ${e.message}`);
    };
    if (gzip) pipeline(stream, createGzip(), response, done);
    else pipeline(stream, response, done);
}

const server = createServer((request, response) => {
    serve(request, response).catch((e) => {
        console.error(`serve: ${request.url}: ${e.message}`);
        if (!response.headersSent) fail(response, 500, 'internal error');
        else response.destroy();
    });
});
server.on('error', (e) => {
    quit(e.code === 'EADDRINUSE' ? `serve: port ${port} is in use`
        : `serve: cannot listen on port ${port}: ${e.message}`);
});
server.listen(port, '127.0.0.1', () => {
    console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
});
