// A static file server on the loopback address, as a shop's web server would
// serve an exported spin: keep-alive, text compressed with gzip when asked
// for, every request noted (for the tests' "nothing but its own files").
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".json": "application/json", ".css": "text/css", ".jpg": "image/jpeg", ".webp": "image/webp",
  ".png": "image/png", ".zip": "application/zip",
};
const compressed = new Set([".html", ".js", ".json", ".css"]);

// Serves the folders of `roots` ({"/": folder, "/lib/": other}) on 127.0.0.1;
// resolves to {url, requests, close}.
export function serve(roots) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const address = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    requests.push(address);
    const prefix = Object.keys(roots).sort((a, b) => b.length - a.length)
      .find((p) => address.startsWith(p));
    const root = prefix === undefined ? null : path.resolve(roots[prefix]);
    const file = root && path.resolve(root, "." + address.slice(prefix.length - 1));
    if (!file || !file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, {"content-type": "text/plain"});
      res.end("not found");
      return;
    }
    const ext = path.extname(file).toLowerCase();
    let body = fs.readFileSync(file);
    const headers = {"content-type": types[ext] || "application/octet-stream",
                     "cache-control": "no-cache"};
    if (compressed.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      body = zlib.gzipSync(body, {level: 9});
      headers["content-encoding"] = "gzip";
    }
    headers["content-length"] = body.length;
    res.writeHead(200, headers);
    res.end(body);
  });
  server.keepAliveTimeout = 30000;
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        requests,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
      });
    });
  });
}
