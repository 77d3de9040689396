// Opens the web build in Debian's chromium (headless, WebGL through
// SwiftShader) from a static server on a free loopback port and checks it:
//   node page_check.mjs --page-dir=<build-web> --native=<qorvane_signature>
// The platform's HTTP client, WebSocket and digests through the browser, and
// the bot-only squad battle for a fixed seed and map giving the native
// build's signature line; no page error, no console error line, no failed
// request. The game's own screens are game_check.mjs's.
import { spawnSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { startStatic, findChromium, launchArgs, REACH_MS, playwright, checkOptions, fail } from "./web_fixture.mjs";

const { chromium } = playwright();

const opt = checkOptions();
const pageDir = opt["page-dir"];
const native = opt["native"];
const cases = [
  { seed: 7, map: "oasis" },
  { seed: 1234567, map: "souq" },
];

// The page's HTTP client posts here; the answer carries what arrived.
const server = await startStatic(pageDir, {
  "/echo": (req, res, body) => {
    res.writeHead(201, { "content-type": "application/json", "x-qv-echo": req.headers["x-qv-check"] || "" });
    res.end(JSON.stringify({ method: req.method, type: req.headers["content-type"], body }));
  },
});
// A port that was free a moment ago: nothing answers there.
const deadPort = await new Promise((resolve) => {
  const s = net.createServer().listen(0, "127.0.0.1", () => {
    const { port } = s.address();
    s.close(() => resolve(port));
  });
});
const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: launchArgs(),
});
// A page with its error collection; `errors` fills as the page runs.
async function openPage(query) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  page.setDefaultTimeout(REACH_MS);
  const errors = [];
  page.on("pageerror", (e) => errors.push("page error: " + e.message));
  page.on("response", (r) => { if (r.status() >= 400) errors.push(`HTTP ${r.status()} for ${r.url()}`); });
  page.on("console", (m) => { if (m.type() === "error") errors.push("console error: " + m.text()); });
  const t0 = Date.now();
  await page.goto(`${server.origin}/qorvane.html?args=${encodeURIComponent(query)}`);
  return { page, errors, t0 };
}

try {
  // The platform's HTTP client through the browser: an answer with its
  // status, headers and UTF-8 body, a refused connection, a refused URL.
  const fetches = [
    { url: `${server.origin}/echo`, status: 201, error: "", echo: true },
    { url: `http://127.0.0.1:${deadPort}/echo`, status: 0, error: "connect", refused: true },
    { url: "ftp://127.0.0.1/x", status: 0, error: "bad_url" },
  ];
  for (const f of fetches) {
    const { page, errors } = await openPage(`--fetch=${f.url}`);
    let got = null;
    try {
      await page.waitForFunction(() => typeof self.qvFetch === "object", null, { timeout: REACH_MS });
      got = await page.evaluate(() => self.qvFetch);
    } catch (e) {
      errors.push("no answer: " + e.message);
    }
    // The browser itself reports a refused connection on the console.
    const real = f.refused ? errors.filter((e) => !/ERR_CONNECTION_REFUSED|Failed to load resource/.test(e)) : errors;
    for (const e of real) fail(`fetch ${f.url}: ${e}`);
    if (got) {
      if (got.status !== f.status || got.error !== f.error)
        fail(`fetch ${f.url}: status ${got.status} error "${got.error}", want ${f.status} "${f.error}"`);
      if (f.echo) {
        const sent = JSON.parse(got.body);
        if (sent.method !== "POST" || sent.type !== "application/json" || sent.body !== '{"hello":"مرحبا"}' ||
            got.header !== "web")
          fail(`fetch ${f.url}: echo ${got.body} header "${got.header}"`);
      }
      console.log(`fetch ${f.url}: ${got.status} "${got.error}"`);
    }
    await page.close();
  }

  // Digests and random without OpenSSL: the page's against node's own.
  {
    const { page, errors } = await openPage("--digests");
    try {
      await page.waitForFunction(() => typeof self.qvDigests === "object", null, { timeout: REACH_MS });
      const got = await page.evaluate(() => self.qvDigests);
      const bytes = (n) => Buffer.from(Array.from({ length: n }, (_, i) => (i * 7 + n) & 255));
      for (const [n, hex] of Object.entries(got.sha)) {
        const want = crypto.createHash("sha256").update(bytes(Number(n))).digest("hex");
        if (hex !== want) fail(`sha256 of ${n} bytes: ${hex}, want ${want}`);
      }
      for (const [m, hex] of Object.entries(got.hmac)) {
        const want = crypto.createHmac("sha256", bytes(Number(m))).update(bytes(200)).digest("hex");
        if (hex !== want) fail(`hmac with a ${m}-byte key: ${hex}, want ${want}`);
      }
      const [r1, r2] = got.random;
      if (!/^[0-9a-f]{32}$/.test(r1) || !/^[0-9a-f]{600}$/.test(r2) || r2.startsWith(r1))
        fail(`random draws ${r1} / ${r2.slice(0, 40)}...`);
      if (got.same !== true) fail("constant-time compare");
      console.log(`digests: ${Object.keys(got.sha).length} hashes and ${Object.keys(got.hmac).length} macs as node's`);
    } catch (e) {
      errors.push("no digests: " + e.message);
    }
    for (const e of errors) fail(`digests: ${e}`);
    await page.close();
  }

  // The platform's WebSocket through the browser: a text and a binary
  // message echoed, then a clean close with our code; a dead port.
  const sockets = [
    { url: `${server.origin.replace("http", "ws")}/echo-ws`, text: "أهلاً", binary: "0001feff", state: "", code: 4001 },
    { url: `ws://127.0.0.1:${deadPort}/echo-ws`, text: "", binary: "", state: "connect", code: 1006, refused: true },
  ];
  for (const w of sockets) {
    const { page, errors } = await openPage(`--ws=${w.url}`);
    let got = null;
    try {
      await page.waitForFunction(() => typeof self.qvSocket === "object", null, { timeout: REACH_MS });
      got = await page.evaluate(() => self.qvSocket);
    } catch (e) {
      errors.push("no socket result: " + e.message);
    }
    const real = w.refused ? errors.filter((e) => !/WebSocket connection to .* failed/.test(e)) : errors;
    for (const e of real) fail(`socket ${w.url}: ${e}`);
    if (got) {
      if (got.text !== w.text || got.binary !== w.binary || got.state !== w.state || got.code !== w.code)
        fail(`socket ${w.url}: got ${JSON.stringify(got)}`);
      console.log(`socket ${w.url}: ${JSON.stringify(got)}`);
    }
    await page.close();
  }

  for (const c of cases) {
    const want = spawnSync(native, [`--seed=${c.seed}`, `--map=${c.map}`, "--time"], { encoding: "utf8" });
    if (want.status !== 0) {
      fail(`native signature tool failed: ${want.stderr}`);
      continue;
    }
    const [wantLine, nativeStep] = want.stdout.trim().split("\n");
    const { page, errors } = await openPage(`--signature --seed=${c.seed} --map=${c.map}`);
    let got = "";
    try {
      await page.waitForFunction(() => typeof self.qvBattle === "string", null, { timeout: REACH_MS });
      got = await page.evaluate(() => self.qvBattle);
      const webMs = await page.evaluate(() => self.qvBattleStepMs);
      const nativeMs = parseFloat(nativeStep);
      console.log(`step time: web ${webMs.toFixed(3)} ms, native ${nativeMs.toFixed(3)} ms, ratio ${(webMs / nativeMs).toFixed(2)}`);
    } catch (e) {
      errors.push("no battle line: " + e.message);
    }
    for (const e of errors) fail(`${c.map} seed ${c.seed}: ${e}`);
    if (got !== wantLine) fail(`${c.map} seed ${c.seed}: web "${got}" native "${wantLine}"`);
    else console.log(`same: ${got}`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
