// The page when the browser drops its WebGL context, in the lobby and in a
// battle:
//   node context_check.mjs --page-dir=<build-web>
// The context is lost through WEBGL_lose_context: the page stops drawing
// (no frame while the browser ticks on), shows its line in Arabic and
// English, and once the context is given back it comes back drawing, with
// the save as it was. The time from the restore to the first frames drawn
// again is printed as a figure, never checked.
import { startStatic, findChromium, launchArgs, REACH_MS, playwright, checkOptions, fail } from "./web_fixture.mjs";

const { chromium } = playwright();
const pageDir = checkOptions()["page-dir"];

const server = await startStatic(pageDir, { "/server.json": JSON.stringify({ url: "", backend: "", key: "" }) });
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: launchArgs() });
const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
context.setDefaultTimeout(REACH_MS);
const wait = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout: REACH_MS });
// Frames drawn after the restore before the page counts as drawing again.
const FRAMES_AFTER = 10;

// The save's values a player would miss, as the page's folder holds them.
const saveOf = (page) => page.evaluate(() => {
  const d = JSON.parse(FS.readFile("/user/profile.json", { encoding: "utf8" }));
  return JSON.stringify({ name: d.name, trophies: d.trophies, coins: d.coins, tutorial: d.tutorial_done });
});
// Resolves after n of the browser's animation frames (the page's frame calls).
const ticks = (page, n) => page.evaluate((n) => new Promise((done) => {
  let k = 0;
  const tick = () => (++k >= n ? done() : requestAnimationFrame(tick));
  requestAnimationFrame(tick);
}), n);

try {
  // A returning player's save, so each page opens on the lobby.
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push("page error: " + e.message));
  await page.goto(`${server.origin}/qorvane.html?args=--seed-player`);
  await wait(page, () => self.qvStoreCheck && self.qvStoreCheck.seeded && self.qvStore.done >= 1 && !self.qvStore.running);
  for (const { name, query, ready } of [
    { name: "lobby", query: "--en --notitle", ready: () => self.qvScreen === "lobby" },
    { name: "battle", query: "--match --ar --notitle", ready: () => self.qvScreen === "battle" && self.qvMatch &&
                                                               self.qvMatch.time >= 1 },
  ]) {
    try {
      await page.goto(`${server.origin}/qorvane.html?args=${encodeURIComponent(query)}`);
      await wait(page, ready);
      const before = await saveOf(page);
      await page.evaluate(() => {
        const gl = document.getElementById("canvas").getContext("webgl2");
        self.qvLoseExt = gl.getExtension("WEBGL_lose_context");
        self.qvLoseExt.loseContext();
      });
      await wait(page, () => self.qvLost && !document.getElementById("qv-lost").hidden);
      const line = await page.evaluate(() => [...document.querySelectorAll("#qv-lost div")].map((e) => e.textContent));
      if (!/[\u0600-\u06ff]/.test(line[0] || "") || !/graphics/i.test(line[1] || ""))
        fail(`${name}: the line over the page reads ${JSON.stringify(line)}`);
      // While the context is gone the browser still calls the page's frame:
      // none may run.
      const held = await page.evaluate(() => self.qvFrames);
      await ticks(page, 30);
      const still = await page.evaluate(() => self.qvFrames);
      if (still !== held) fail(`${name}: ${still - held} frames ran behind the lost context`);
      // The page comes back by a reload of itself.
      const reloaded = page.waitForEvent("load", { timeout: REACH_MS });
      const t0 = Date.now();
      await page.evaluate(() => self.qvLoseExt.restoreContext());
      await reloaded;
      await wait(page, ready);
      await wait(page, (n) => (self.qvFrames || 0) >= n, FRAMES_AFTER);
      const ms = Date.now() - t0;
      const frames = await page.evaluate(() => self.qvFrames);
      if (await page.evaluate(() => !document.getElementById("qv-lost").hidden))
        fail(`${name}: the line stayed up after the return`);
      const after = await saveOf(page);
      if (after !== before) fail(`${name}: the save went from ${before} to ${after}`);
      console.log(`${name}: drawing again ${ms} ms after the restore (${frames} frames so far), save ${after}`);
    } catch (e) {
      fail(`${name}: ${e.message}`);
    }
  }
  for (const e of errors) fail(e);
} finally {
  await browser.close();
  await server.close();
}
