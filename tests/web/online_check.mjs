// The page playing online: the project's backend stand-in and match server
// started here on ports the system picks, named by the static server's
// "server.json", and the game in headless chromium signing in and playing one
// squad battle over the browser's WebSocket until its results.
//   node online_check.mjs --page-dir=<build-web> --backend=<qorvane-backend> --server=<qorvane-server>
// - the backend answers the page's origin across origins and refuses others;
// - a returning player's page signs in (account "ready") and PLAY finds a
//   battle on the match server, which runs it (its clock moves) and ends it;
// - the match server counts a battle with one person in it;
// - the platform's socket failing before it opens tells a lost network while
//   the browser is offline ("unreachable") and a host that turned it away
//   while it is online ("connect"): the rejoin's line that the battle plays
//   on rests on that word.
// No page error, no console error line, no failed request or socket. The
// time from PLAY to the battle is printed as a figure, never checked.
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { startStatic, startProgram, findChromium, launchArgs, REACH_MS, watchPage, bare, playwright, checkOptions, fail } from "./web_fixture.mjs";

const { chromium } = playwright();

const opt = checkOptions();
const pageDir = opt["page-dir"];
const shots = path.join(pageDir, "shots");
fs.mkdirSync(shots, { recursive: true });

function report(what, errors) {
  for (const e of errors) fail(`${what}: ${e}`);
  errors.length = 0;
}

// Keys of this run only, in a file only its owner reads.
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv-web-online-"));
const secrets = path.join(work, "secrets.env");
const serverKey = crypto.randomBytes(24).toString("hex");
fs.writeFileSync(secrets, `SERVER_KEY=${serverKey}\nHTTP_KEY=${crypto.randomBytes(24).toString("hex")}\n`,
                 { mode: 0o600 });

const addresses = {};
const asked = { serverJson: 0 };
const site = await startStatic(pageDir, {
  "/server.json": (req, res) => {
    asked.serverJson++;
    res.writeHead(200, { "content-type": "application/json", "cache-control": "no-store" });
    res.end(JSON.stringify(addresses));
  },
});
const programs = [];
let browser = null;
try {
  const backend = await startProgram(opt["backend"], [
    "--port=0", "--bind=127.0.0.1", `--db=${path.join(work, "backend.db")}`, `--secrets=${secrets}`,
    `--origins=${site.origin}`,
  ], /listening on port (\d+)\n/);
  programs.push(backend);
  const backendUrl = `http://127.0.0.1:${backend.port}`;
  // A short battle, found after a second's wait, seats filled with bots.
  const match = await startProgram(opt["server"], [
    "--port=0", "--bind=127.0.0.1", `--log=${path.join(work, "logs")}`, "--wait=1", "--short=20",
    `--nakama=${backendUrl}`, `--secrets=${secrets}`,
  ], /match server on port (\d+)/);
  programs.push(match);
  Object.assign(addresses, { url: `ws://127.0.0.1:${match.port}`, backend: backendUrl, key: serverKey });

  // ---- the backend across origins: the page's is answered, another is not
  for (const { origin, status, allow } of [
    { origin: site.origin, status: 204, allow: site.origin },
    { origin: "http://127.0.0.1:1", status: 403, allow: null },
  ]) {
    const r = await fetch(`${backendUrl}/v2/account/authenticate/device?create=true`, {
      method: "OPTIONS",
      headers: { origin, "access-control-request-method": "POST",
                 "access-control-request-headers": "authorization, content-type" },
    });
    const got = r.headers.get("access-control-allow-origin");
    if (r.status !== status || got !== allow)
      fail(`backend preflight from ${origin}: ${r.status} allowing ${got}, want ${status} allowing ${allow}`);
  }

  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: launchArgs() });
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  // A screenshot or a click waits for a drawn frame: as long as any other wait.
  context.setDefaultTimeout(REACH_MS);
  const page = await context.newPage();
  const errors = [];
  watchPage(page, errors);
  // The game's own log lines, shown when a step fails.
  const lines = [];
  page.on("console", (m) => { lines.push(m.text()); if (lines.length > 60) lines.shift(); });
  const open = (query) => page.goto(`${site.origin}/qorvane.html?args=${encodeURIComponent(query)}`);

  // ---- a returning player (named, tutorial done), then the game
  await open("--seed-player");
  await page.waitForFunction(() => self.qvStoreCheck && self.qvStoreCheck.seeded && self.qvStore.done >= 1 &&
                             !self.qvStore.running, null, { timeout: REACH_MS });
  report("seed", errors);
  try {
    await open("--en");
    await page.waitForFunction(() => self.qvScreen === "title", null, { timeout: REACH_MS });
    await page.mouse.click(640, 400);
    await page.waitForFunction(() => self.qvScreen === "lobby", null, { timeout: REACH_MS });
    const t0 = Date.now();
    await page.waitForFunction(() => self.qvAccount === "ready", null, { timeout: REACH_MS });
    const signInMs = Date.now() - t0;
    const seen = await page.evaluate(() => self.qvAddresses || {});
    if (seen.server !== addresses.url || seen.backend !== addresses.backend)
      fail(`addresses ${JSON.stringify(seen)}, want ${addresses.url} and ${addresses.backend}`);
    // Let the lobby settle (the iris, a synchronised save built afresh), then
    // deal with what the adopted progress shows first as a player would: the
    // day's reward is claimed, its chest tapped open card by card, the league
    // reached closed with the back key.
    await page.waitForTimeout(2000);
    const dismiss = { login: () => page.mouse.click(640, 546), chest: () => page.mouse.click(640, 300) };
    for (let i = 0; i < 30; ++i) {
      const open = await page.evaluate(() => self.qvPanel);
      if (!open) break;
      await (dismiss[open] || (() => page.keyboard.press("Escape")))();
      await page.waitForTimeout(1000);
    }
    const panel = await page.evaluate(() => self.qvPanel);
    if (panel) throw new Error(`the lobby kept its "${panel}" panel open`);
    await page.screenshot({ path: path.join(shots, "online_lobby_en.png") });
    // PLAY: the lobby's bottom right corner in English.
    const tPlay = Date.now();
    await page.mouse.click(1103, 633);
    await page.waitForFunction(() => self.qvScreen === "battle" && self.qvMatch && self.qvMatch.online, null,
                               { timeout: REACH_MS });
    const startMs = Date.now() - tPlay;
    const battleShot = path.join(shots, "online_battle_en.png");
    await page.screenshot({ path: battleShot });
    // The server's snapshots move the battle's clock.
    const t1 = await page.evaluate(() => self.qvMatch.time);
    await page.waitForFunction((t) => self.qvMatch && self.qvMatch.time >= t + 3, t1, { timeout: REACH_MS });
    await page.waitForFunction(() => self.qvMatch && self.qvMatch.results, null, { timeout: REACH_MS });
    const resultsShot = path.join(shots, "online_results_en.png");
    await page.waitForTimeout(1500);
    await page.screenshot({ path: resultsShot });
    console.log(`online: signed in ${signInMs} ms after the lobby, the battle ${startMs} ms after PLAY ` +
                `(a 1 s wait on the server included); ${battleShot}, ${resultsShot}`);
  } catch (e) {
    fail(`online: ${e.message}\n  the page's last lines:\n  ${lines.join("\n  ")}`);
  }
  report("online", errors);
  if (asked.serverJson < 1) fail("the page never asked for server.json");

  // ---- the socket's failed open, offline and online: a listener takes the
  // connection and holds it unanswered, the browser goes offline (or not),
  // then the listener closes it.
  for (const { offline, want } of [{ offline: true, want: "unreachable" }, { offline: false, want: "connect" }]) {
    const what = offline ? "socket closed offline" : "socket closed online";
    const held = [];
    const holder = net.createServer((sock) => { held.push(sock); sock.on("error", () => {}); });
    await new Promise((resolve) => holder.listen(0, "127.0.0.1", resolve));
    const url = `ws://127.0.0.1:${holder.address().port}/`;
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    ctx.setDefaultTimeout(REACH_MS);
    const p = await ctx.newPage();
    const errs = [];
    watchPage(p, errs);
    try {
      await p.goto(`${site.origin}/qorvane.html?args=${encodeURIComponent(`--ws=${url}`)}`);
      const until = Date.now() + REACH_MS;
      while (!held.length && Date.now() < until) await new Promise((r) => setTimeout(r, 50));
      if (!held.length) throw new Error("the page's socket never reached the listener");
      if (await p.evaluate(() => typeof self.qvSocket === "object")) throw new Error("the socket ended before the cut");
      if (offline) {
        await ctx.setOffline(true);
        if (await p.evaluate(() => navigator.onLine)) throw new Error("the browser still says it is online");
      }
      for (const sock of held) sock.destroy();
      await p.waitForFunction(() => typeof self.qvSocket === "object", null, { timeout: REACH_MS });
      const got = await p.evaluate(() => self.qvSocket);
      if (got.state !== want || got.code !== 1006) fail(`${what}: ${JSON.stringify(got)}, want "${want}" and 1006`);
      else console.log(`${what}: "${got.state}"`);
    } catch (e) {
      fail(`${what}: ${e.message}`);
    }
    // The browser reports the failed socket itself.
    report(what, errs.filter((e) => !/WebSocket connection to .* failed|socket .*: /.test(e)));
    await ctx.close();
    await new Promise((resolve) => holder.close(resolve));
  }

  // The server retires a finished battle after a few seconds and logs it.
  const logFile = path.join(work, "logs", "matches.jsonl");
  const until = Date.now() + 20000;
  let rows = [];
  while (Date.now() < until) {
    if (fs.existsSync(logFile))
      rows = fs.readFileSync(logFile, "utf8").split("\n").filter((l) => l.trim()).map((l) => JSON.parse(l));
    if (rows.length) break;
    await new Promise((r) => setTimeout(r, 200));
  }
  if (!rows.some((r) => r.humans === 1))
    fail(`the match server logged no battle with one person: ${JSON.stringify(rows)}`);
  for (const p of programs) if (!p.alive()) fail(`a server ended during the check:\n${p.log()}`);
} catch (e) {
  fail(e.stack || e.message);
} finally {
  if (browser) await browser.close();
  for (const p of programs) await p.stop();
  await site.close();
  fs.rmSync(work, { recursive: true, force: true });
}
