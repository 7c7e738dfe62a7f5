// The page's service worker: it keeps a copy of this build's files, so that
// the page, once opened, opens again without the network (and so can be
// installed on a phone's home screen). `build` (above, written by the
// build) lists the files with their digests and names the version.
//
// - Installing fetches every file from the server, checked against its
//   digest: the copy is this build's files and nothing else, or the worker
//   is not installed (a server half-way through a rebuild, for instance)
//   and the browser tries again later.
// - The page's files come from the network when it answers, so a new
//   build is seen at once; the copy is used when it does not (offline, or
//   the server gone or failing).
// - A new build is a new worker (its list differs), which takes over at
//   once and deletes the copy of the build before it.
'use strict';

const scope = self.registration.scope;
// Caches of other sites on the same origin are left alone.
const cachePrefix = `scatter ${scope} `;
const cacheName = cachePrefix + build.version;
const files = new Map(build.files.map(([path, integrity]) => [new URL(path, scope).href, integrity]));
const pageUrl = new URL('index.html', scope).href;

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const fetched = await Promise.all([...files].map(async ([url, integrity]) => {
            const response = await fetch(url, { cache: 'no-cache', integrity });
            if (!response.ok) throw new Error(`${url}: ${response.status}`);
            return [url, response];
        }));
        const cache = await caches.open(cacheName);
        await Promise.all(fetched.map(([url, response]) => cache.put(url, response)));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
        await self.clients.claim();
    })());
});

// The copy's key for `request`, or null when it is not one of the page's
// files: the page itself is its address with any settings in the query.
function keyOf(request) {
    if (request.method !== 'GET') return null;
    const url = new URL(request.url);
    url.hash = '';
    if (request.mode === 'navigate') {
        url.search = '';
        return url.href === scope || url.href === pageUrl ? pageUrl : null;
    }
    return files.has(url.href) ? url.href : null;
}

self.addEventListener('fetch', (event) => {
    const key = keyOf(event.request);
    if (!key) return;
    event.respondWith((async () => {
        let response;
        try {
            response = await fetch(event.request);
            // What the server has, unless it is an error.
            if (response.type === 'opaqueredirect' || (response.status >= 200 && response.status < 400))
                return response;
        } catch {
            // no network: the copy
        }
        const kept = await (await caches.open(cacheName)).match(key, { ignoreVary: true });
        return kept ?? response ?? Response.error();
    })());
});
