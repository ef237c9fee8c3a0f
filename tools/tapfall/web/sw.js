// The page's service worker: keeps one build of the game, whole, for playing offline.
//
// The first visit installs it, and it copies every file of its build into a cache named
// after the build: each file is checked against the hash of its bytes the build wrote
// here, and the copies go into the cache only once all of them arrived right, so a cache
// holds one whole build or nothing. The files that carry a hash in their name never
// change, so they come from that cache first. The page itself (index.html and the
// manifest) is asked of the network first, so a new build is found at the next visit, and
// comes from the cache when the network is away or too slow; what the network sends is
// never kept here, so the cache's page always belongs with the cache's program.
//
// A new build's worker takes over once its copy is whole and drops the caches of older
// builds: a tab still running an older build already holds all it needs. An install cut
// short (a file that stalls, the player leaving, the network gone) leaves the worker of the
// older build in charge, with its cache as it was.
'use strict';

const VERSION = /*@VERSION@*/;
const FILES = /*@FILES@*/;
// One page may be hosted in several folders of one site: each keeps its own caches.
const PREFIX = 'tapfall:' + self.registration.scope + ':';
const CACHE = PREFIX + VERSION;
// How long the page waits for the network before it takes its cached copy.
const NETWORK_WAIT_MS = 4000;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

async function fetchChecked(file) {
  // The page and the manifest come fresh from the server, not from the browser's own
  // cache; the hashed names may come from there, as their bytes are checked all the same.
  const request = new Request(file.url, { cache: file.url.match(/\.[0-9a-f]{12}\./) ? 'default' : 'no-cache' });
  const response = await fetch(request);
  if (!response.ok) throw new Error(`${file.url}: ${response.status} ${response.statusText}`);
  const body = await response.clone().arrayBuffer();
  const got = hex(await crypto.subtle.digest('SHA-256', body));
  // Another build's file under this name: the server moved on meanwhile.
  if (got !== file.sha256) throw new Error(`${file.url} is not this build's (its bytes hash to ${got.slice(0, 12)})`);
  return [request, response];
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // All arrived and checked first; then written, into a cache no page reads until this
    // worker takes over.
    const copies = await Promise.all(FILES.map(fetchChecked));
    await caches.delete(CACHE);
    const cache = await caches.open(CACHE);
    try {
      for (const [request, response] of copies) await cache.put(request, response);
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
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
  const network = fetch(request);
  const late = new Promise((resolve) => setTimeout(resolve, NETWORK_WAIT_MS, null));
  try {
    const response = await Promise.race([network, late]);
    if (response) return response;
  } catch {}
  const kept = await caches.match(key, { cacheName: CACHE });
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
