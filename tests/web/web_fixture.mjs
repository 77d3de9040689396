// Shared by the browser checks: a static file server on a free loopback port
// and the chromium to drive.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".json": "application/json", ".png": "image/png",
};

// Serves `root` on 127.0.0.1 at a port the system picks; files outside root
// are never served. `extra` maps a path to a body (for "server.json") or to
// a handler (req, res, body).
export function startStatic(root, extra = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    const name = decodeURIComponent(url.pathname);
    if (typeof extra[name] === "function") {
      const parts = [];
      req.on("data", (d) => parts.push(d));
      req.on("end", () => extra[name](req, res, Buffer.concat(parts).toString("utf8")));
      return;
    }
    if (name in extra) {
      res.writeHead(200, { "content-type": "application/json", "cache-control": "no-store" });
      res.end(extra[name]);
      return;
    }
    const file = path.resolve(base, "." + name);
    if (!file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "content-type": TYPES[path.extname(file)] || "application/octet-stream" });
      res.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve({ origin: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

// QV_CHROMIUM when set, else the first chromium on PATH.
export function findChromium() {
  if (process.env.QV_CHROMIUM) return process.env.QV_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch {}
    }
  }
  throw new Error("no chromium on PATH (set QV_CHROMIUM)");
}
