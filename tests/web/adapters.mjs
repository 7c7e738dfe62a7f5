// The adapters' names as the page offers them (web/index.html's list), in
// its order. The page test holds that list to the programs' own table.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export function adapterNames() {
    const page = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../web/index.html'), 'utf8');
    const list = /<select id="adapter"[^>]*>([\s\S]*?)<\/select>/.exec(page)?.[1] ?? '';
    const names = Array.from(list.matchAll(/<option value="([^"]+)"/g), (m) => m[1]);
    if (names.length === 0) throw new Error('web/index.html offers no adapters');
    return names;
}
