// The game itself in Debian's headless chromium, from a static server on a
// free loopback port:
//   node game_check.mjs --page-dir=<build-web> [--parts=store,lobby,...]
// (every part when none is named; CTest runs two groups side by side):
// - the stored folder: a record rewritten every frame, the page left in the
//   middle of it, and a fresh page finds one whole record and no temporary
//   file; a returning player's save, seeded and then found by the next page;
// - a second tab on that folder while the first is open writes nothing and
//   says so, and never stores its copy over the first tab's;
// - the title card waits for a tap, then the lobby in Arabic and English
//   (pictures in <build-web>/shots/), with the page's "server.json" read;
// - an offline battle from the page query, drawing;
// - a hidden page hands the keep-alive send to talvekSend with the body and
//   token as they were;
// - the update button's reload (the device's reload_page) brings the page
//   back once;
// - the page for players (<build-web>/player) runs the game whatever modes,
//   checks or addresses its link asks for.
// No page error, no console error line, no failed request anywhere. Frame
// rates and the time to the lobby are printed as figures, never checked.
import fs from "node:fs";
import path from "node:path";
import { startStatic, findChromium, launchArgs, frameRate, REACH_MS, bare, playwright, checkOptions, fail }
  from "./web_fixture.mjs";

const { chromium } = playwright();

const opt = checkOptions();
const pageDir = opt["page-dir"];
// The parts, each as the comment above lists them. The lobby follows the
// seeded save, so "lobby" plays "store" and "seed" first in its profile.
const PARTS = ["store", "seed", "lock", "lobby", "battle", "send", "reload", "player"];
const asked_parts = opt.parts ? opt.parts.split(",") : PARTS;
for (const p of asked_parts) if (!PARTS.includes(p)) { fail(`no part "${p}" (parts: ${PARTS.join(", ")})`); process.exit(1); }
const want = new Set(asked_parts);
if (want.has("lobby")) { want.add("store"); want.add("seed"); }
const shots = path.join(pageDir, "shots");
fs.mkdirSync(shots, { recursive: true });

const asked = { serverJson: [], sends: [] };
let server;
server = await startStatic(pageDir, {
  "/server.json": (req, res) => {
    asked.serverJson.push(req.url);
    res.writeHead(200, { "content-type": "application/json", "cache-control": "no-store" });
    res.end(JSON.stringify({ url: server.origin.replace("http", "ws") + "/match", backend: "", key: "" }));
  },
  "/act": (req, res, body) => {
    asked.sends.push({ url: req.url, auth: req.headers["authorization"], type: req.headers["content-type"], body });
    res.writeHead(200, { "content-type": "application/json" }).end("{}");
  },
});
const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: launchArgs(),
});
// One browser profile for every page: IndexedDB lasts from page to page.
const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
// A screenshot or a click waits for a drawn frame: as long as any other wait.
context.setDefaultTimeout(REACH_MS);

function watch(page, errors) {
  page.on("pageerror", (e) => errors.push("page error: " + e.message));
  page.on("response", (r) => { if (r.status() >= 400) errors.push(`HTTP ${r.status()} for ${r.url()}`); });
  page.on("console", (m) => {
    // Sound refused before a gesture is only a console warning: a line of
    // that kind at any level counts as an error here.
    // A shader WebGL2 refuses is the game's own log line, not a console error.
    if (m.type() === "error" || /AudioContext was not allowed|shader (compile )?failed|GL_INVALID|WebGL: INVALID/
        .test(m.text()))
      errors.push(`console ${m.type()}: ${m.text()}`);
  });
}
async function openPage(query, page = null, viewport = null) {
  page = page || await context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  const errors = page.qvErrors || [];
  if (!page.qvErrors) {
    page.qvErrors = errors;
    watch(page, errors);
  }
  const t0 = Date.now();
  await page.goto(`${server.origin}/qorvane.html?args=${encodeURIComponent(query)}`);
  return { page, errors, t0 };
}
function report(what, errors) {
  for (const e of errors) fail(`${what}: ${e}`);
  errors.length = 0;
}
try {
  // ---- the stored folder across a page left mid-write
  if (want.has("store")) {
    const { page, errors } = await openPage("--store-churn");
    await page.waitForFunction(() => self.qvStore && self.qvStore.done >= 3 && self.qvStoreCheck &&
                               self.qvStoreCheck.gen >= 10, null, { timeout: REACH_MS });
    const wrote = await page.evaluate(() => self.qvStoreCheck);
    if (!wrote.ok) fail("store: a churn write failed");
    // Leave while writes and syncs are still going.
    await openPage("--store-read", page);
    await page.waitForFunction(() => self.qvStoreCheck && "whole" in self.qvStoreCheck, null, { timeout: REACH_MS });
    const got = await page.evaluate(() => self.qvStoreCheck);
    if (!got.found || !got.whole || got.gen < 1) fail(`store: after leaving mid-write found ${JSON.stringify(got)}`);
    if (got.strays !== 0) fail(`store: ${got.strays} temporary files were stored`);
    console.log(`store: left at generation ${wrote.gen}, the next page found generation ${got.gen} whole`);
    report("store", errors);
    await page.close();
  }

  // ---- a returning player's save, then the lobby it opens on
  if (want.has("seed")) {
    const { page, errors } = await openPage("--seed-player");
    await page.waitForFunction(() => self.qvStoreCheck && self.qvStoreCheck.seeded && self.qvStore.done >= 1 &&
                               !self.qvStore.running, null, { timeout: REACH_MS });
    if (!(await page.evaluate(() => self.qvStoreCheck.credential))) fail("seed: the sign-in store refused a write");
    // The next page finds the sign-in store as it was left.
    await openPage("--store-read", page);
    await page.waitForFunction(() => self.qvStoreCheck && "credential" in self.qvStoreCheck, null, { timeout: REACH_MS });
    const cred = await page.evaluate(() => self.qvStoreCheck.credential);
    if (cred !== "مفتاح-1") fail(`seed: the sign-in store held "${cred}" after a reload`);
    report("seed", errors);
    await page.close();
  }
  // ---- a second tab while the first holds the folder
  if (want.has("lock")) {
    const first = await openPage("--store-read");
    await first.page.waitForFunction(() => self.qvStoreCheck && "whole" in self.qvStoreCheck, null, { timeout: REACH_MS });
    const kept = await first.page.evaluate(() => ({ gen: self.qvStoreCheck.gen, held: self.qvFolderHeld }));
    if (kept.held !== true) fail(`lock: the first tab does not hold the folder (${kept.held})`);
    const lines = [];
    const second = await context.newPage();
    second.on("console", (m) => lines.push(m.text()));
    await openPage("--store-churn", second);
    await second.waitForFunction(() => self.qvStoreCheck && self.qvStoreCheck.gen >= 5, null, { timeout: REACH_MS });
    const got = await second.evaluate(() => ({ ok: self.qvStoreCheck.ok, held: self.qvFolderHeld,
                                               synced: self.qvStore.done }));
    if (got.ok || got.held !== false || got.synced !== 0)
      fail(`lock: the second tab wrote or stored: ${JSON.stringify(got)}`);
    if (!lines.some((l) => l.includes("another tab holds the saved folder")))
      fail("lock: no line says another tab holds the folder");
    await second.close();
    await first.page.close();
    const after = await openPage("--store-read");
    await after.page.waitForFunction(() => self.qvStoreCheck && "whole" in self.qvStoreCheck, null, { timeout: REACH_MS });
    const found = await after.page.evaluate(() => self.qvStoreCheck);
    if (found.gen !== kept.gen) fail(`lock: the folder went from generation ${kept.gen} to ${found.gen}`);
    else console.log(`lock: a second tab wrote nothing; the folder kept generation ${kept.gen}`);
    report("lock", [...first.errors, ...(second.qvErrors || []), ...after.errors]);
    await after.page.close();
  }

  const pictures = {};
  // A phone held sideways too: the canvas follows the page and the root fits it.
  const lobbies = [
    { lang: "ar", name: "ar" },
    { lang: "en", name: "en" },
    { lang: "ar", name: "ar_phone", viewport: { width: 844, height: 390 } },
  ];
  for (const { lang, name, viewport } of want.has("lobby") ? lobbies : []) {
    const { page, errors, t0 } = await openPage(`--${lang}`, null, viewport);
    try {
      await page.waitForFunction(() => self.qvScreen === "title", null, { timeout: REACH_MS });
      const titleMs = Date.now() - t0;
      // The card holds until a tap; without one the lobby never shows.
      await page.waitForTimeout(1500);
      if ((await page.evaluate(() => self.qvScreen)) !== "title") fail(`lobby ${name}: the title card did not wait`);
      const beforeTap = errors.length;
      const vp = page.viewportSize();
      await page.mouse.click(vp.width / 2, vp.height * 0.55);
      await page.waitForFunction(() => self.qvScreen === "lobby", null, { timeout: REACH_MS });
      if (errors.length !== beforeTap) fail(`lobby ${name}: errors came with the tap`);
      const lobbyMs = Date.now() - t0;
      const loadMs = await page.evaluate(() => self.qvLobbyMs);
      // Let the iris open and the lobby's first pictures load.
      await page.waitForTimeout(2500);
      const fps = await frameRate(page, 30);
      const file = path.join(shots, `lobby_${name}.png`);
      pictures[name] = await page.screenshot({ path: file });
      if (viewport) {
        const size = await page.evaluate(() => {
          const c = document.getElementById("canvas");
          return [c.width, c.height];
        });
        if (size[0] !== viewport.width || size[1] !== viewport.height)
          fail(`lobby ${name}: canvas ${size.join("×")} in a ${viewport.width}×${viewport.height} page`);
      }
      console.log(`lobby ${name}: title card ${titleMs} ms after the page was asked for, lobby ${lobbyMs} ms ` +
                  `(${Math.round(loadMs)} ms after main, a 1.5 s wait and the tap included), ` +
                  `${fps.toFixed(1)} frames a second; ${file}`);
      const addresses = await page.evaluate(() => self.qvAddresses || {});
      const wantServer = server.origin.replace("http", "ws") + "/match";
      if (addresses.server !== wantServer) fail(`lobby ${name}: match server "${addresses.server}", want "${wantServer}"`);
    } catch (e) {
      fail(`lobby ${name}: ${e.message}`);
    }
    report(`lobby ${name}`, errors);
    await page.close();
  }
  if (pictures.ar && pictures.en && Buffer.compare(pictures.ar, pictures.en) === 0)
    fail("the Arabic and English lobbies drew the same picture");
  if (want.has("lobby") && asked.serverJson.length < lobbies.length || !asked.serverJson.every((u) => /^\/server\.json\?t=\d+$/.test(u)))
    fail(`server.json asked as ${JSON.stringify(asked.serverJson)}`);

  // ---- an offline battle from the page query
  if (want.has("battle")) {
    const { page, errors } = await openPage("--match --autoplay --en");
    try {
      await page.waitForFunction(() => self.qvScreen === "battle", null, { timeout: REACH_MS });
      // Two seconds of the battle itself, past the intro and the countdown,
      // however slowly a loaded machine draws them.
      await page.waitForFunction(() => self.qvMatch && self.qvMatch.time >= 2, null, { timeout: REACH_MS });
      const fps = await frameRate(page, 30);
      const file = path.join(shots, "battle_en.png");
      await page.screenshot({ path: file });
      console.log(`battle: ${fps.toFixed(1)} frames a second; ${file}`);
    } catch (e) {
      fail(`battle: ${e.message}`);
    }
    report("battle", errors);
    await page.close();
  }

  // ---- the hidden page's keep-alive send
  if (want.has("send")) {
    const { page, errors } = await openPage(`--page-send=${server.origin}/act?unwrap`);
    await page.waitForFunction(() => typeof Module === "object" && Module.calledRun, null, { timeout: REACH_MS });
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const until = Date.now() + 60000;
    while (asked.sends.length < 1 && Date.now() < until) await new Promise((r) => setTimeout(r, 50));
    await page.close({ runBeforeUnload: true });
    const want = JSON.stringify({ url: "/act?unwrap", auth: "Bearer t0k\"<'en", type: "application/json",
                                  body: '{"moves":[{"mid":"m1","k":"قفل"}]}' });
    if (asked.sends.length < 1 || !asked.sends.every((s) => JSON.stringify(s) === want))
      fail(`page send: got ${JSON.stringify(asked.sends)}`);
    else console.log(`page send: ${asked.sends.length} keep-alive POST(s) with the body and token as given`);
    report("page send", errors);
  }

  // ---- the update button's reload
  if (want.has("reload")) {
    let loads = 0, reloaded;
    const twice = new Promise((r) => { reloaded = r; });
    const page = await context.newPage();
    page.on("load", () => { if (++loads === 2) reloaded(); });
    const { errors } = await openPage("--reload-once", page);
    try {
      // A timer of our own, stopped once the page is back: a pending one
      // would keep the check alive to its end.
      let timer;
      await Promise.race([twice, new Promise((r) => { timer = setTimeout(r, REACH_MS); })]);
      clearTimeout(timer);
      if (loads < 2) throw new Error("the page was never loaded again");
      // The page brought back asks for no further reload.
      await page.waitForFunction(() => self.qvReload && self.qvReload.asked === false, null, { timeout: REACH_MS });
      console.log("reload: the device's reload brought the page back once");
    } catch (e) {
      fail(`reload: ${e.message}`);
    }
    report("reload", errors);
    await page.close();
  }

  // ---- the page for players: a link asks for modes, a check and an address
  if (want.has("player")) {
    const players = await startStatic(path.join(pageDir, "player"), {
      "/server.json": (req, res) => {
        asked.serverJson.push(req.url);
        res.writeHead(200, { "content-type": "application/json", "cache-control": "no-store" });
        res.end(JSON.stringify({ url: "", backend: "", key: "" }));
      },
    });
    // A fresh profile: nothing of the checks' folders.
    const fresh = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    fresh.setDefaultTimeout(REACH_MS);
    const page = await fresh.newPage();
    const errors = [];
    watch(page, errors);
    const sockets = [], lines = [];
    page.on("websocket", (ws) => sockets.push(bare(ws.url())));
    page.on("console", (m) => lines.push(m.text()));
    const asks = asked.serverJson.length;
    try {
      const query = "--en --match --autoplay --signature --seed-player --server=ws://127.0.0.1:9/x";
      await page.goto(`${players.origin}/qorvane.html?args=${encodeURIComponent(query)}`);
      await page.waitForFunction(() => self.qvScreen === "title", null, { timeout: REACH_MS });
      // Long enough for a battle or a check to have shown itself.
      await page.waitForTimeout(3000);
      const seen = await page.evaluate(() => ({ screen: self.qvScreen, battle: self.qvBattle ?? null,
                                                store: self.qvStoreCheck ?? null }));
      if (seen.screen !== "title" || seen.battle !== null || seen.store !== null)
        fail(`player page: a link's modes were taken: ${JSON.stringify(seen)}`);
      if (sockets.length) fail(`player page: sockets opened to ${sockets.join(", ")}`);
      if (!lines.some((l) => l.includes("may only set the language")))
        fail("player page: no line about the link's refused arguments");
      if (asked.serverJson.length === asks) fail("player page: server.json was not asked for");
      const file = path.join(shots, "player_title_en.png");
      await page.screenshot({ path: file });
      console.log(`player page: the link's modes, check and address left alone; ${file}`);
    } catch (e) {
      fail(`player page: ${e.message}`);
    }
    report("player page", errors);
    await fresh.close();
    await players.close();
  }
} finally {
  await browser.close();
  await server.close();
}
