// Opens the web build in Debian's chromium (headless, WebGL through
// SwiftShader) from a static server on a free loopback port and checks it:
//   node page_check.mjs --page-dir=<build-web> --native=<qorvane_signature>
// The bot-only squad battle for a fixed seed and map must give the native
// build's signature line, with no page error and no console error line.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startStatic, findChromium } from "./web_fixture.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../../web/package.json"));
const { chromium } = require("playwright-core");

const opt = Object.fromEntries(process.argv.slice(2).map((a) => {
  const m = /^--([^=]+)=(.*)$/.exec(a);
  return m ? [m[1], m[2]] : [a.replace(/^--/, ""), "1"];
}));
const pageDir = opt["page-dir"];
const native = opt["native"];
const cases = [
  { seed: 7, map: "oasis" },
  { seed: 1234567, map: "souq" },
];

function fail(msg) {
  console.error("FAIL " + msg);
  process.exitCode = 1;
}

const server = await startStatic(pageDir);
const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist"],
});
try {
  for (const c of cases) {
    const want = spawnSync(native, [`--seed=${c.seed}`, `--map=${c.map}`, "--time"], { encoding: "utf8" });
    if (want.status !== 0) {
      fail(`native signature tool failed: ${want.stderr}`);
      continue;
    }
    const [wantLine, nativeStep] = want.stdout.trim().split("\n");
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push("page error: " + e.message));
    page.on("response", (r) => { if (r.status() >= 400) errors.push(`HTTP ${r.status()} for ${r.url()}`); });
    page.on("console", (m) => { if (m.type() === "error") errors.push("console error: " + m.text()); });
    const args = encodeURIComponent(`--signature --seed=${c.seed} --map=${c.map}`);
    await page.goto(`${server.origin}/qorvane.html?args=${args}`);
    let got = "";
    try {
      await page.waitForFunction(() => typeof self.qvBattle === "string", null, { timeout: 120000 });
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
