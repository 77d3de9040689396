// Shared by the browser checks: a static file server on a free loopback port
// and the chromium to drive.
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// The browser driver, from the web folder's own npm packages.
export function playwright() {
  return createRequire(path.join(here, "../../web/package.json"))("playwright-core");
}

// A check's "--key=value" and bare "--flag" arguments.
export function checkOptions(argv = process.argv.slice(2)) {
  return Object.fromEntries(argv.map((a) => {
    const m = /^--([^=]+)=(.*)$/.exec(a);
    return m ? [m[1], m[2]] : [a.replace(/^--/, ""), "1"];
  }));
}

// Marks the check failed and goes on, so one run reports every fault.
export function fail(msg) {
  console.error("FAIL " + msg);
  process.exitCode = 1;
}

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
  server.on("upgrade", (req, sock) => {
    if (req.url !== "/echo-ws") return sock.destroy();
    wsEcho(req, sock);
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

// A WebSocket echo at "/echo-ws" (the page's socket check): every text or
// binary message comes back as it went, a close is answered with its code.
function wsEcho(req, sock) {
  const accept = crypto.createHash("sha1")
    .update(req.headers["sec-websocket-key"] + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
  sock.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
             `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
  const frame = (op, payload) => {
    const n = payload.length;
    const head = n < 126 ? Buffer.from([0x80 | op, n]) : Buffer.from([0x80 | op, 126, n >> 8, n & 255]);
    return Buffer.concat([head, payload]);
  };
  let buf = Buffer.alloc(0);
  sock.on("data", (d) => {
    buf = Buffer.concat([buf, d]);
    for (;;) {
      if (buf.length < 2) return;
      const op = buf[0] & 15;
      let len = buf[1] & 127, off = 2;
      if (len === 126) { if (buf.length < 4) return; len = buf.readUInt16BE(2); off = 4; }
      else if (len === 127) { if (buf.length < 10) return; len = Number(buf.readBigUInt64BE(2)); off = 10; }
      if (buf.length < off + 4 + len) return;
      const mask = buf.subarray(off, off + 4);
      const payload = Buffer.from(buf.subarray(off + 4, off + 4 + len));
      for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i & 3];
      buf = buf.subarray(off + 4 + len);
      if (op === 8) { sock.end(frame(8, payload.subarray(0, 2))); return; }
      if (op === 1 || op === 2) sock.write(frame(op, payload));
    }
  });
  sock.on("error", () => {});
}

// Starts one of the project's programs and waits for its line saying where it
// listens (`ready`, a pattern whose first group is the port); resolves
// { port, log(), stop() }, rejects when the program ends before saying it.
export function startProgram(bin, args, ready) {
  return new Promise((resolve, reject) => {
    const env = { ...process.env };
    delete env.QORVANE_QUIET;
    const child = spawn(bin, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let log = "", done = false;
    const take = (d) => {
      log += d.toString("utf8");
      const m = ready.exec(log);
      if (m && !done) {
        done = true;
        resolve({
          port: Number(m[1]),
          log: () => log,
          alive: () => child.exitCode === null && child.signalCode === null,
          stop: () => new Promise((r) => {
            if (child.exitCode !== null || child.signalCode !== null) return r();
            child.once("exit", () => r());
            child.kill("SIGTERM");
          }),
        });
      }
    };
    child.stdout.on("data", take);
    child.stderr.on("data", take);
    child.on("error", (e) => { if (!done) { done = true; reject(e); } });
    child.on("exit", (code, sig) => {
      if (!done) {
        done = true;
        reject(new Error(`${path.basename(bin)} ended (${code ?? sig}) before listening:\n${log}`));
      }
    });
  });
}

// Chromium as every check launches it: headless, WebGL2 through SwiftShader,
// sound only after a gesture. On a machine whose cores the other tests hold,
// one software frame can outlast the GPU watchdog, which would kill the GPU
// process and lose the page's context: the checks judge what is drawn, not
// how fast, so the watchdog is off.
export function launchArgs() {
  return ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist",
          "--autoplay-policy=user-gesture-required", "--disable-gpu-watchdog"];
}

// How long a check waits for the page to reach a state it must reach: long,
// as a loaded test machine may draw a frame a second; a page that never gets
// there still fails, only later.
export const REACH_MS = 300000;

// Frames a second over the next `n` drawn frames, or over what was drawn in
// `limitMs` when fewer came: a figure to print, never a check, so a slow
// machine makes it small rather than failing the run.
export async function frameRate(page, n, limitMs = 60000) {
  const f0 = await page.evaluate(() => self.qvFrames || 0);
  const w0 = Date.now();
  try {
    await page.waitForFunction((m) => (self.qvFrames || 0) >= m, f0 + n, { timeout: limitMs });
  } catch (e) {
    if (e.name !== "TimeoutError") throw e;
  }
  const f1 = await page.evaluate(() => self.qvFrames || 0);
  return ((f1 - f0) * 1000) / Math.max(1, Date.now() - w0);
}

// An address as a check may print it: no query (a socket's may hold a token).
export function bare(url) {
  return String(url).split("?")[0];
}

// Collects a page's faults into `errors`: page errors, console errors (and
// the lines of a kind that only warn), answers of 400 and above and failed
// sockets. `allowed(url, status)` may pass an answer the check expects.
export function watchPage(page, errors, allowed = () => false) {
  page.on("pageerror", (e) => errors.push("page error: " + e.message));
  page.on("response", (r) => {
    if (r.status() >= 400 && !allowed(r.url(), r.status())) errors.push(`HTTP ${r.status()} for ${bare(r.url())}`);
  });
  page.on("requestfailed", (r) => {
    // A page left while its requests run cancels them: not a fault.
    if (!/ERR_ABORTED/.test(r.failure()?.errorText || "")) errors.push(`request failed: ${bare(r.url())} ${r.failure()?.errorText}`);
  });
  page.on("websocket", (ws) => ws.on("socketerror", (e) => errors.push(`socket ${bare(ws.url())}: ${e}`)));
  page.on("console", (m) => {
    if (m.type() === "error" || /AudioContext was not allowed|shader (compile )?failed|GL_INVALID|WebGL: INVALID/
        .test(m.text()))
      errors.push(`console ${m.type()}: ${m.text()}`);
  });
}
