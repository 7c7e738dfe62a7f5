// Writes the site's service worker: the list of the site's files, each with
// the SHA-256 digest of its content, and the build's version (a digest of
// that list), before the worker's code.
//   node web/make_worker.mjs WORKER_CODE SITE_DIR FILE...
// FILE: each file the page may load, as a path inside SITE_DIR. Any change
// to a file changes the worker, which browsers take as a new version.
import { createHash } from 'node:crypto';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [code, site, ...files] = process.argv.slice(2);
if (!code || !site || files.length === 0) {
    console.error('usage: node web/make_worker.mjs WORKER_CODE SITE_DIR FILE...');
    process.exit(2);
}
const digest = (bytes, encoding) => createHash('sha256').update(bytes).digest(encoding);
const list = files.map((file) => [file, `sha256-${digest(readFileSync(join(site, file)), 'base64')}`]);
const build = { version: digest(JSON.stringify(list), 'hex').slice(0, 16), files: list };
const out = join(site, 'service_worker.js');
// Whole or not at all, for a server that serves the folder meanwhile.
writeFileSync(`${out}.new`,
              '// This build\'s files and their digests (written by web/make_worker.mjs).\n' +
              `const build = ${JSON.stringify(build)};\n\n${readFileSync(code, 'utf8')}`);
renameSync(`${out}.new`, out);
