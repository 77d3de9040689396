// The page when the browser drops its WebGL context:
//   node context_check.mjs --page-dir=<build-web> --server=<qorvane-server> [--parts=save,never,daily,battle]
// The context is lost through WEBGL_lose_context. In every part the page
// stops drawing (no frame while the browser ticks on), shows its line in
// Arabic and English, and comes back by a reload of itself, drawing again:
// - save: the coins changed in the game's memory just before the loss (no
//   write of their own) are in the save the page comes back with;
// - never: a context the browser never gives back: the page reloads on its
//   own after its wait, with a change written just before the loss;
// - daily: a daily minigame round playing when the context goes ends there,
//   scored as it stood: the page says so, the day's best holds that score,
//   and the try it took is not given again;
// - battle: an online battle on the project's match server (started here on
//   a port the system picks) is taken up again after the reload through its
//   resume record: the same match, its clock on from where it was.
// The time from the loss (or the restore) to the first frames drawn again is
// printed as a figure, never checked.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startStatic, startProgram, findChromium, launchArgs, REACH_MS, playwright, checkOptions, fail } from "./web_fixture.mjs";

const { chromium } = playwright();
const opt = checkOptions();
const pageDir = opt["page-dir"];
const parts = (opt.parts || "save,never,daily,battle").split(",");
const shots = path.join(pageDir, "shots");
fs.mkdirSync(shots, { recursive: true });

// What server.json names: nothing but in the battle part, its match server.
const addresses = { url: "", backend: "", key: "" };
const server = await startStatic(pageDir, {
  "/server.json": (req, res) => {
    res.writeHead(200, { "content-type": "application/json", "cache-control": "no-store" });
    res.end(JSON.stringify(addresses));
  },
});
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv-web-context-"));
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: launchArgs() });
const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
context.setDefaultTimeout(REACH_MS);
const wait = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: REACH_MS });
// The step a part is at, named in its failure.
let step = "";
const at = (what) => { step = what; };
// Lets the lobby's opening iris and its sliding controls come to rest: a
// press before that lands beside the control it was meant for.
async function settle(page) {
  const f0 = await page.evaluate(() => self.qvFrames || 0);
  await wait(page, (n) => (self.qvFrames || 0) >= n, f0 + 60);
  await page.waitForTimeout(1000);
}
// Presses a point until `done` holds in the page, up to `tries` times.
async function pressUntil(page, x, y, done, tries = 20) {
  for (let i = 0; i < tries; ++i) {
    await page.mouse.click(x, y);
    const f0 = await page.evaluate(() => self.qvFrames || 0);
    await wait(page, (n) => (self.qvFrames || 0) >= n, f0 + 20);
    if (await page.evaluate(done)) return;
  }
  throw new Error(`pressing (${x}, ${y}) ${tries} times did nothing`);
}
// Frames drawn after the reload before the page counts as drawing again.
const FRAMES_AFTER = 10;
const programs = [];

// The save as the page's folder holds it.
const saveOf = (page) => page.evaluate(() => JSON.parse(FS.readFile("/user/profile.json", { encoding: "utf8" })));
const brief = (d) => JSON.stringify({ name: d.name, trophies: d.trophies, coins: d.coins, tutorial: d.tutorial_done });
// Resolves after n of the browser's animation frames (the page's frame calls).
const ticks = (page, n) => page.evaluate((n) => new Promise((done) => {
  let k = 0;
  const tick = () => (++k >= n ? done() : requestAnimationFrame(tick));
  requestAnimationFrame(tick);
}), n);
const open = (page, query) => page.goto(`${server.origin}/qorvane.html?args=${encodeURIComponent(query)}`);
const lobby = () => self.qvScreen === "lobby";
// Loses the context in the same task as `before` runs in the page, so no
// frame of the game comes between the two.
const loseAfter = (page, before, arg) => page.evaluate(([src, arg]) => {
  const out = (0, eval)(src)(arg);
  const gl = document.getElementById("canvas").getContext("webgl2");
  self.qvLoseExt = gl.getExtension("WEBGL_lose_context");
  self.qvLoseExt.loseContext();
  return out;
}, [before.toString(), arg]);

// The line is up, in both languages, and no frame runs behind it.
async function lostHeld(page, name) {
  await wait(page, () => self.qvLost && !document.getElementById("qv-lost").hidden);
  const line = await page.evaluate(() => [...document.querySelectorAll("#qv-lost div")].map((e) => e.textContent));
  if (!/[\u0600-\u06ff]/.test(line[0] || "") || !/graphics/i.test(line[1] || ""))
    fail(`${name}: the line over the page reads ${JSON.stringify(line)}`);
  const held = await page.evaluate(() => self.qvFrames);
  await ticks(page, 30);
  const still = await page.evaluate(() => self.qvFrames);
  if (still !== held) fail(`${name}: ${still - held} frames ran behind the lost context`);
  return line;
}

// The reload has come, the page is at `ready`, drawing, its line gone.
async function cameBack(page, name, reloaded, ready, arg) {
  await reloaded;
  await wait(page, ready, arg);
  await wait(page, (n) => (self.qvFrames || 0) >= n, FRAMES_AFTER);
  if (await page.evaluate(() => !document.getElementById("qv-lost").hidden))
    fail(`${name}: the line stayed up after the return`);
}

const PARTS = {
  // A change the game holds only in memory: the loss's own write keeps it.
  async save(page) {
    await open(page, "--en --notitle");
    await wait(page, lobby);
    const before = await saveOf(page);
    const coins = before.coins + 4321;
    await loseAfter(page, (c) => Module._qv_page_check_coins(c, 0), coins);
    await lostHeld(page, "save");
    const reloaded = page.waitForEvent("load", { timeout: REACH_MS });
    const t0 = Date.now();
    await page.evaluate(() => self.qvLoseExt.restoreContext());
    await cameBack(page, "save", reloaded, lobby);
    const after = await saveOf(page);
    if (after.coins !== coins || brief({ ...after, coins: before.coins }) !== brief(before))
      fail(`save: the save went from ${brief(before)} to ${brief(after)}, want the coins at ${coins}`);
    console.log(`save: drawing again ${Date.now() - t0} ms after the restore, save ${brief(after)}`);
  },

  // No restore ever comes: the page gives up waiting and reloads itself.
  async never(page) {
    await open(page, "--en --notitle");
    await wait(page, lobby);
    let why = false;
    const hear = (m) => { why ||= /no WebGL context came back/.test(m.text()); };
    page.on("console", hear);
    const before = await saveOf(page);
    const coins = before.coins + 99;
    const reloaded = page.waitForEvent("load", { timeout: REACH_MS });
    const t0 = Date.now();
    await loseAfter(page, (c) => Module._qv_page_check_coins(c, 1), coins);
    await lostHeld(page, "never");
    await cameBack(page, "never", reloaded, lobby);
    page.off("console", hear);
    if (!why) fail("never: the page did not say why it reloaded");
    const after = await saveOf(page);
    if (after.coins !== coins) fail(`never: the coins are ${after.coins} after the reload, want ${coins}`);
    console.log(`never: drawing again ${Date.now() - t0} ms after the loss (no restore), save ${brief(after)}`);
  },

  // Today's game from the lobby's daily page, playing itself when it goes.
  async daily(page) {
    at("the lobby");
    await open(page, "--en --notitle");
    await wait(page, lobby);
    await settle(page);
    at("the daily page");
    await pressUntil(page, 84, 482, () => self.qvPanel === "daily");  // the home screen's daily tile
    await settle(page);
    // The daily card's PLAY, pressed again only while no try was taken.
    at("the daily PLAY");
    const tries = () => JSON.parse(FS.readFile("/user/profile.json", { encoding: "utf8" })).mini_day?.tries || 0;
    await pressUntil(page, 254, 628, tries, 5);
    await wait(page, () => self.qvScreen === "minigame" && self.qvMini && self.qvMini.daily);
    const day0 = (await saveOf(page)).mini_day || {};
    if (day0.tries !== 1) fail(`daily: PLAY took ${day0.tries} tries, want 1`);
    at("the round playing itself");
    await page.evaluate(() => { self.qvMiniAutoplay = true; });
    await wait(page, () => self.qvMini.running && self.qvMini.score > 0);
    at("the loss");
    await loseAfter(page, () => 0);
    const line = await lostHeld(page, "daily");
    // The last frame before the loss published the round as it stood.
    const { score } = await page.evaluate(() => self.qvMini);
    const said = new RegExp(`\\b${score}\\b`);
    if (!/ended early/.test(line[1] || "") || !said.test(line[1] || "") || !said.test(line[0] || ""))
      fail(`daily: the page says ${JSON.stringify(line)}, want the early end and the score ${score}`);
    // The line as a player sees it, on a laptop and on a wide phone.
    for (const [w, h] of [[1280, 720], [2400, 1080]]) {
      await page.setViewportSize({ width: w, height: h });
      await page.screenshot({ path: path.join(shots, `context_daily_lost_${w}x${h}.png`) });
    }
    await page.setViewportSize({ width: 1280, height: 720 });
    at("the return");
    const reloaded = page.waitForEvent("load", { timeout: REACH_MS });
    await page.evaluate(() => self.qvLoseExt.restoreContext());
    await cameBack(page, "daily", reloaded, lobby);
    const after = await saveOf(page);
    const day = after.mini_day || {};
    if (day.best !== score) fail(`daily: the day's best is ${day.best}, want the ${score} the round stood at`);
    if (day.tries !== 1) fail(`daily: ${day.tries} tries counted after the reload, want the 1 taken`);
    console.log(`daily: a round lost at ${score} points counted ${day.best}, tries taken ${day.tries}`);
  },

  // An online battle in progress, lost and taken up again.
  async battle(page) {
    const match = await startProgram(opt.server, [
      "--port=0", "--bind=127.0.0.1", `--log=${path.join(work, "logs")}`, "--wait=1",
    ], /match server on port (\d+)/);
    programs.push(match);
    addresses.url = `ws://127.0.0.1:${match.port}`;
    try {
      at("the lobby");
      await open(page, "--en --notitle");
      await wait(page, lobby);
      await settle(page);
      at("the online battle");
      await page.mouse.click(1103, 633);  // PLAY, the lobby's bottom right corner in English
      await wait(page, () => self.qvScreen === "battle" && self.qvMatch && self.qvMatch.online && self.qvMatch.time >= 2);
      const { match: id, time } = await page.evaluate(() => self.qvMatch);
      at("the loss");
      await loseAfter(page, () => 0);
      await lostHeld(page, "battle");
      at("the return to the battle");
      const reloaded = page.waitForEvent("load", { timeout: REACH_MS });
      const t0 = Date.now();
      await page.evaluate(() => self.qvLoseExt.restoreContext());
      await cameBack(page, "battle", reloaded, (m) => self.qvScreen === "battle" && self.qvMatch &&
                                                     self.qvMatch.online && self.qvMatch.match === m, id);
      const back = await page.evaluate(() => self.qvMatch);
      if (back.time < time) fail(`battle: match ${id} came back at ${back.time} s, before the ${time} s it was lost at`);
      if (!/a player came back/.test(match.log())) fail(`battle: the match server saw no return:\n${match.log()}`);
      console.log(`battle: match ${id} lost at ${time.toFixed(1)} s, back at ${back.time.toFixed(1)} s, ` +
                  `${Date.now() - t0} ms after the restore`);
    } finally {
      addresses.url = "";
    }
  },
};

try {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push("page error: " + e.message));
  // The game's own log lines, shown when a part fails.
  const lines = [];
  page.on("console", (m) => { lines.push(m.text()); if (lines.length > 80) lines.shift(); });
  // A returning player's save, so each page opens on the lobby.
  await open(page, "--seed-player");
  await wait(page, () => self.qvStoreCheck && self.qvStoreCheck.seeded && self.qvStore.done >= 1 && !self.qvStore.running);
  for (const name of parts) {
    if (!PARTS[name]) {
      fail(`no part "${name}" (${Object.keys(PARTS).join(", ")})`);
      continue;
    }
    try {
      lines.length = 0;
      at("");
      await PARTS[name](page);
    } catch (e) {
      fail(`${name}${step ? " (at " + step + ")" : ""}: ${e.message}\n  the page's last lines:\n  ${lines.join("\n  ")}`);
    }
  }
  for (const e of errors) fail(e);
} finally {
  await browser.close();
  for (const p of programs) await p.stop();
  await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
