// Serves the published page (build/web) as a web server should for it: the gzip or brotli
// copy a file has beside it, sent with its Content-Encoding to a browser that accepts it;
// names that carry a hash of their content kept by browsers for a year; index.html, the
// service worker and the manifest checked again on every visit.
//
//   node serve.mjs FOLDER [PORT]          (scripts/web --serve runs it)
//
// The tests and the benchmark use serve() to watch what is sent and to break it on purpose.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
};
// tapfall.0123456789ab.wasm: the name changes whenever the bytes do.
const kHashed = /\.[0-9a-f]{12}\.[a-z]+$/;
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

// options.prefix: the folder of the site the page is served from ('/' or '/games/tapfall/').
// options.intercept(name, request, response): return true when it answered the request
// itself (a test's 404, a download that stalls).
// options.onSent({ name, bytes, encoding }): after every file sent.
export function serve(root, options = {}) {
  const prefix = options.prefix || '/';
  root = path.resolve(root);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (!url.pathname.startsWith(prefix)) {
      response.writeHead(404).end();
      return;
    }
    let name = decodeURIComponent(url.pathname.slice(prefix.length));
    if (name === '' || name.endsWith('/')) name += 'index.html';
    if (options.intercept && options.intercept(name, request, response)) return;
    const file = path.join(root, name);
    let stat = null;
    try {
      stat = fs.statSync(file);
    } catch {}
    if (!file.startsWith(root + path.sep) || !stat || !stat.isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end(`${name} is not here\n`);
      return;
    }
    // Revalidation of the names that keep theirs: the same build answers "not changed".
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    if (!kHashed.test(name) && request.headers['if-none-match'] === tag) {
      response.writeHead(304, { 'ETag': tag, 'Cache-Control': 'no-cache' }).end();
      return;
    }
    const accepted = String(request.headers['accept-encoding'] || '');
    let sent = file, encoding = null;
    for (const [token, ext] of kEncodings) {
      if (new RegExp(`(^|[ ,])${token}([ ;,]|$)`).test(accepted) && fs.existsSync(file + ext)) {
        sent = file + ext;
        encoding = token;
        break;
      }
    }
    const body = fs.readFileSync(sent);
    const headers = {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': kHashed.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'Vary': 'Accept-Encoding',
      'ETag': tag,
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
    if (options.onSent) options.onSent({ name, bytes: body.length, encoding });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(options.port || 0, '127.0.0.1', () => resolve({ server, port: server.address().port }));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [root, port] = process.argv.slice(2);
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve.mjs: ${root || '(no folder)'} holds no index.html; build the page with scripts/web`);
    process.exit(1);
  }
  const { port: bound } = await serve(root, { port: Number(port || 8080) });
  console.log(`Serving ${root} on http://127.0.0.1:${bound}/ (Ctrl-C stops)`);
}
