// The page's figures, against the Linux build in the same run: what the
// page downloads (as served, and compressed as a host that compresses
// sends it; the goal: under 1 MB compressed), its time from the start of
// the page's load to the main menu on the screen, and a key's time in the
// editor from its key event to the end of the frame it draws; beside them
// the Linux build's koredit in an 80 x 25 pseudo-terminal, from its start
// to the main menu and from a key sent to the first byte of its frame
// (bench/linux_times.py). Each start in the page is in a fresh browser
// profile, so that nothing comes from a cache. A missed goal is reported,
// not an error.
//
// Usage: node page_bench.mjs PAGE_FOLDER KOREDIT DEMO_FOLDER [RUNS]
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { TIMEOUT_MS, launch, readFolderFiles, serve, waitForText, writeOpfs } from "../tests/browser/harness.mjs";

const [pageFolder, koredit, demo, runsText] = process.argv.slice(2);
if (!pageFolder || !koredit || !demo) {
  console.error("usage: node page_bench.mjs PAGE_FOLDER KOREDIT DEMO_FOLDER [RUNS]");
  process.exit(2);
}
const RUNS = Number(runsText || 10);
const KEYS = 40;
const GOAL_BYTES = 1000 * 1000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${median(values).toFixed(2).padStart(8)} ms  (${Math.min(...values).toFixed(2)} - ${Math.max(...values).toFixed(2)})`;
const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;

// When the main menu first shows, from the start of the page's load.
function watchForMenu() {
  const look = () => {
    const screen = document.getElementById("screen");
    if (!screen || !screen.textContent.includes("Enter Choice")) return false;
    window.koreditMenuShownMs = performance.now();
    return true;
  };
  const watch = new MutationObserver(() => {
    if (look()) watch.disconnect();
  });
  watch.observe(document, { childList: true, subtree: true, characterData: true });
}

async function pageFigures(origin, browser, files) {
  const starts = [];
  let fetched = [];
  let keys = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
    const page = await context.newPage();
    await page.goto(`${origin}/license.html`);
    await writeOpfs(page, "bench", files);
    await page.addInitScript(watchForMenu);
    await page.goto(`${origin}/index.html?opfs=bench`);
    await waitForText(page, "Enter Choice");
    await page.waitForFunction(() => window.koreditMenuShownMs !== undefined, null, { timeout: TIMEOUT_MS });
    starts.push(await page.evaluate(() => window.koreditMenuShownMs));
    if (run === 0) {
      fetched = await page.evaluate(() => [performance.getEntriesByType("navigation")[0], ...performance.getEntriesByType("resource")]
        .map((e) => ({ path: new URL(e.name).pathname, bytes: e.encodedBodySize })));
      await page.keyboard.press("Enter");
      await waitForText(page, "Helicopter:");
      await page.evaluate(() => {
        koreditPage.timing.keyDrawMs.length = 0;
      });
      for (let i = 0; i < KEYS; i++) {
        await page.keyboard.press(i % 2 === 0 ? "ArrowDown" : "ArrowUp");
        await page.waitForFunction((n) => koreditPage.timing.keyDrawMs.length >= n, i + 1, { timeout: TIMEOUT_MS });
      }
      keys = await page.evaluate(() => koreditPage.timing.keyDrawMs);
    }
    await context.close();
  }
  return { starts, fetched, keys };
}

async function main() {
  const files = readFolderFiles(demo);
  const { server, origin } = await serve(pageFolder);
  let browser = null;
  let page;
  try {
    browser = await launch();
    page = await pageFigures(origin, browser, files);
  } finally {
    if (browser) await browser.close();
    server.kill();
  }
  const here = dirname(fileURLToPath(import.meta.url));
  const linux = JSON.parse(execFileSync("python3", [join(here, "linux_times.py"), koredit, demo, String(RUNS), String(KEYS)],
    { encoding: "utf8" }));

  console.log("the page in headless Chromium (served by python3 -m http.server on 127.0.0.1), against the Linux");
  console.log("build's koredit in an 80 x 25 pseudo-terminal (TERM=xterm-256color), on the demo folder\n");
  console.log("what the page downloads          served   gzip -9");
  let served = 0;
  let compressed = 0;
  for (const { path, bytes } of page.fetched) {
    const name = path === "/" ? "index.html" : path.slice(1);
    const gz = gzipSync(readFileSync(join(pageFolder, name)), { level: 9 }).length;
    served += bytes;
    compressed += gz;
    console.log(`  ${name.padEnd(28)} ${kb(bytes).padStart(9)} ${kb(gz).padStart(9)}`);
  }
  console.log(`  ${"all".padEnd(28)} ${kb(served).padStart(9)} ${kb(compressed).padStart(9)}   goal < ${kb(GOAL_BYTES)} compressed  ` +
    (compressed < GOAL_BYTES ? "PASS" : "MISS"));
  console.log(`\nstart to the main menu shown, median of ${RUNS} runs (min - max)`);
  console.log(`  the page, from its load        ${spread(page.starts)}`);
  console.log(`  koredit on Linux               ${spread(linux.startMs)}`);
  console.log(`  ratio                          ${(median(page.starts) / median(linux.startMs)).toFixed(1).padStart(8)}`);
  console.log(`\na key in the editor (Down and Up in turn), median of ${KEYS} keys (min - max)`);
  console.log(`  the page, to its frame drawn   ${spread(page.keys)}`);
  console.log(`  koredit on Linux, to its frame ${spread(linux.keyMs)}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
