// The page's service worker: keeps one build of the game for playing offline.
//
// The first visit installs it, and it copies every file of its build into a cache named
// after the build. The files that carry a hash in their name never change, so they come
// from that cache first; the page itself (index.html and the manifest) is asked of the
// network first, so a new build is found at the next visit, and comes from the cache when
// the network is away or too slow. A new build's worker takes over at once and drops the
// caches of older builds: a tab still running an older build already holds all it needs.
'use strict';

const VERSION = /*@VERSION@*/;
const FILES = /*@FILES@*/;
// One page may be hosted in several folders of one site: each keeps its own caches.
const PREFIX = 'tapfall:' + self.registration.scope + ':';
const CACHE = PREFIX + VERSION;
// How long the page waits for the network before it takes its cached copy.
const NETWORK_WAIT_MS = 4000;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page must come fresh from the server, not from the browser's own cache, so the
    // copy kept matches the files of this build.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: file === './' ? 'no-cache' : 'default' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

function isPage(request, url) {
  const scope = new URL(self.registration.scope);
  const path = url.pathname.slice(scope.pathname.length);
  return request.mode === 'navigate' || path === '' || path === 'index.html' || path === 'manifest.webmanifest';
}

async function fromNetworkFirst(request, key) {
  const cache = await caches.open(CACHE);
  const network = fetch(request).then((response) => {
    if (response.ok) cache.put(key, response.clone());
    return response;
  });
  const late = new Promise((resolve) => setTimeout(resolve, NETWORK_WAIT_MS, null));
  try {
    const response = await Promise.race([network, late]);
    if (response) return response;
  } catch {}
  const kept = await cache.match(key);
  return kept || network;
}

async function fromCacheFirst(request) {
  const kept = await caches.match(request, { cacheName: CACHE });
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (!url.href.startsWith(self.registration.scope)) return;
  if (isPage(request, url)) {
    const key = url.pathname.endsWith('manifest.webmanifest') ? 'manifest.webmanifest' : './';
    event.respondWith(fromNetworkFirst(request, new URL(key, self.registration.scope).href));
  } else {
    event.respondWith(fromCacheFirst(request));
  }
});
