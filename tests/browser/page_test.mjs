// The page in a real browser: Debian's Chromium, headless, driven through
// its DevTools protocol by playwright-core (which downloads no browser of
// its own), the page's folder served by python3 -m http.server on
// 127.0.0.1 alone. A game folder is written into the origin-private file
// system, the page opened on it with ?opfs=NAME, keys and clicks sent, and
// the folder's bytes read back from the origin-private file system.
//
// The program the page runs is, for now, its test vehicle (web/page_probe.cpp),
// which shows the keys' codes, the mouse's cells and what became of its
// writes of NOTE.TXT.
//
// Usage: node page_test.mjs PAGE_FOLDER CASE     (CASE "all" runs each in turn)
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { chromium } from "playwright-core";

const TIMEOUT_MS = 15000;

// The chromium on PATH, else Debian's.
function chromiumPath() {
  if (process.env.KOREDIT_CHROMIUM) return process.env.KOREDIT_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim() || "/usr/bin/chromium";
  } catch {
    return "/usr/bin/chromium";
  }
}

// python3's static server on a free port of 127.0.0.1; resolves with its
// address once it serves.
function serve(folder) {
  const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  return new Promise((resolve, reject) => {
    let said = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + said)), TIMEOUT_MS);
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) {
        clearTimeout(timer);
        resolve({ server, origin: `http://127.0.0.1:${port[1]}` });
      }
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code}): ${said}`)));
  });
}

function check(condition, what) {
  if (!condition) throw new Error(what);
}

const bytesOf = (text) => Array.from(Buffer.from(text, "latin1"));
const textOf = (bytes) => Buffer.from(bytes).toString("latin1");

// A game folder as the probe reads it: a game file it does not look into,
// and NOTE.TXT, whose first line it shows.
function gameFolder(note) {
  const image = Buffer.alloc(4096);
  for (let i = 0; i < image.length; i++) image[i] = (i * 7 + 3) & 0xff;
  image.write("MZ", 0, "latin1");
  return { "kor.exe": Array.from(image), "NOTE.TXT": bytesOf(note) };
}

// Replaces the origin-private file system's folder name with files.
async function writeOpfs(page, name, files) {
  await page.evaluate(async ([name, files]) => {
    const root = await navigator.storage.getDirectory();
    await root.removeEntry(name, { recursive: true }).catch(() => {});
    const folder = await root.getDirectoryHandle(name, { create: true });
    for (const [file, bytes] of Object.entries(files)) {
      const writer = await (await folder.getFileHandle(file, { create: true })).createWritable();
      await writer.write(new Uint8Array(bytes));
      await writer.close();
    }
  }, [name, files]);
}

async function readOpfs(page, name) {
  return page.evaluate(async (name) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(name);
    const files = {};
    for await (const [file, entry] of folder.entries()) {
      files[file] = entry.kind === "file" ? Array.from(new Uint8Array(await (await entry.getFile()).arrayBuffer())) : "a folder";
    }
    return files;
  }, name);
}

const rowsOf = (page) => page.$$eval("#screen .row", (rows) => rows.map((r) => r.textContent));

// Waits until row (from 1) of the screen holds text.
async function waitForRow(page, row, text) {
  try {
    await page.waitForFunction(
      ([row, text]) => {
        const shown = document.querySelectorAll("#screen .row")[row - 1];
        return shown !== undefined && shown.textContent.includes(text);
      },
      [row, text],
      { timeout: TIMEOUT_MS },
    );
  } catch (e) {
    throw new Error(`row ${row} never showed "${text}"; the screen:\n${(await rowsOf(page)).join("\n")}`);
  }
}

async function openOn(page, origin, query) {
  await page.goto(`${origin}/index.html?${query}`);
  await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
  await waitForRow(page, 1, "koredit page probe");
}

// Each case gets a page of a fresh browser, at the origin, and that origin.
const cases = {
  async savesWhatIsTypedIntoThePlayersFolder(page, origin) {
    const files = gameFolder("the first line\r\nand a second\r\n");
    await writeOpfs(page, "game", files);
    await openOn(page, origin, "opfs=game");
    await waitForRow(page, 7, "Folder: game, 2 files");
    await waitForRow(page, 17, "NOTE.TXT: the first line");
    check(await page.evaluate(() => document.activeElement.id) === "screen", "the page did not take the focus");
    await page.keyboard.type("Hello, world");
    await waitForRow(page, 18, "Enter writes it to NOTE.TXT: Hello, world");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Enter");
    await waitForRow(page, 21, "Status: saved NOTE.TXT");
    await waitForRow(page, 17, "NOTE.TXT: Hello, worl");
    const now = await readOpfs(page, "game");
    check(textOf(now["NOTE.TXT"]) === "Hello, worl\r\n", "NOTE.TXT holds " + JSON.stringify(textOf(now["NOTE.TXT"])));
    check(JSON.stringify(now["kor.exe"]) === JSON.stringify(files["kor.exe"]), "kor.exe changed");
    check(JSON.stringify(Object.keys(now).sort()) === '["NOTE.TXT","kor.exe"]', "the folder holds " + Object.keys(now));
    // Opened again, the page reads what was written.
    await page.reload();
    await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
    await waitForRow(page, 17, "NOTE.TXT: Hello, worl");
  },

  async aRefusedWriteBackIsNotSavedAndLeavesTheFile(page, origin) {
    const files = gameFolder("kept\r\n");
    await writeOpfs(page, "refusing", files);
    await openOn(page, origin, "opfs=refusing&failwrite=NOTE.TXT");
    await page.keyboard.type("lost?");
    await page.keyboard.press("Enter");
    await waitForRow(page, 21, "Status: not saved: Path/File access error: NOTE.TXT (Permission denied)");
    await waitForRow(page, 18, "NOTE.TXT: lost?");
    await waitForRow(page, 17, "NOTE.TXT: kept");
    const now = await readOpfs(page, "refusing");
    check(textOf(now["NOTE.TXT"]) === "kept\r\n", "NOTE.TXT changed");
    check(Object.keys(now).length === 2, "the folder holds " + Object.keys(now));
  },

  async keysComeAsThePcsCodes(page, origin) {
    await writeOpfs(page, "keys", gameFolder("x\r\n"));
    await openOn(page, origin, "opfs=keys");
    const keys = [
      ["ArrowUp", "0x4800"], ["ArrowRight", "0x4D00"], ["Control+ArrowRight", "0x7400"], ["Shift+Tab", "0x0F00"],
      ["F1", "0x3B00"], ["F10", "0x4400"], ["F11", "0x8500"], ["Shift+F5", "0x5800"], ["Control+F1", "0x5E00"],
      ["Alt+F1", "0x6800"], ["Alt+x", "0x2D00"], ["Alt+1", "0x7800"], ["Control+a", "0x0001"], ["Control+Enter", "0x000A"],
      ["Home", "0x4700"], ["PageDown", "0x5100"], ["Delete", "0x5300"], ["Insert", "0x5200"], ["Control+Home", "0x7700"],
      ["NumpadAdd", "0x002B"], ["Numpad8", "0x4800"], ["Tab", "0x0009"],
    ];
    for (const [key, code] of keys) {
      await page.keyboard.press(key);
      await waitForRow(page, 19, `Last key: ${code}`);
    }
    // A keypad digit with Num Lock on, which the protocol's keypad lacks, and
    // a character of another layout: the digit, and the character's code
    // page 437 code.
    const keyDown = (key, code, location) =>
      page.evaluate(([key, code, location]) => window.dispatchEvent(new KeyboardEvent("keydown", { key, code, location })),
        [key, code, location]);
    await keyDown("7", "Numpad7", 3);
    await waitForRow(page, 19, "Last key: 0x0037");
    await keyDown("é", "Digit2", 0);
    await waitForRow(page, 19, "Last key: 0x0082");
    await waitForRow(page, 18, "NOTE.TXT: +7é");
    // F2 throws a C++ exception through the module and catches it.
    await page.keyboard.press("F2");
    await waitForRow(page, 21, "Status: caught: thrown at F2");
  },

  async theScreenIsCodePage437InTheSixteenColours(page, origin) {
    await writeOpfs(page, "look", gameFolder("x\r\n"));
    await openOn(page, origin, "opfs=look");
    await waitForRow(page, 4, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");
    await waitForRow(page, 5, "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀");
    const backgrounds = await page.$$eval("#screen .row:nth-child(3) span", (cells) =>
      [13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49, 52, 55, 58].map((c) => getComputedStyle(cells[c]).backgroundColor));
    const palette = ["0, 0, 0", "0, 0, 170", "0, 170, 0", "0, 170, 170", "170, 0, 0", "170, 0, 170", "170, 85, 0",
      "170, 170, 170", "85, 85, 85", "85, 85, 255", "85, 255, 85", "85, 255, 255", "255, 85, 85", "255, 85, 255",
      "255, 255, 85", "255, 255, 255"].map((rgb) => `rgb(${rgb})`);
    check(JSON.stringify(backgrounds) === JSON.stringify(palette), "the colours are " + backgrounds.join(" "));
    const rows = await rowsOf(page);
    check(rows.length === 25 && rows.every((r) => r.length === 80), "the screen is not 80 x 25");
  },

  async theMouseGivesTheCellUnderIt(page, origin) {
    await writeOpfs(page, "mouse", gameFolder("x\r\n"));
    await openOn(page, origin, "opfs=mouse");
    const cell = await page.$eval("#screen .row:nth-child(10) span:nth-child(20)", (c) => {
      const box = c.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    await page.mouse.move(cell.x, cell.y);
    await page.mouse.down();
    await waitForRow(page, 20, "Last mouse: press at row 10, column 20");
    await page.mouse.up();
    await waitForRow(page, 20, "Last mouse: release at row 10, column 20");
    await page.mouse.wheel(0, -100);
    await waitForRow(page, 20, "Last mouse: wheel up at row 10, column 20");
  },

  async aSmallWindowShowsTheSizeNote(page, origin) {
    await writeOpfs(page, "small", gameFolder("x\r\n"));
    await openOn(page, origin, "opfs=small");
    await page.setViewportSize({ width: 320, height: 200 });
    await page.waitForFunction(() => document.querySelectorAll("#screen .row").length < 24, null, { timeout: TIMEOUT_MS });
    const note = (await rowsOf(page)).join(" ").replace(/\s+/g, " ");
    check(/koredit needs a terminal of 80 x 24; this one is \d+ x \d+\./.test(note), "no size note: " + note);
    await page.setViewportSize({ width: 1024, height: 700 });
    await waitForRow(page, 1, "koredit page probe");
  },

  // As in a browser without the folder picker (Firefox, Safari): the
  // folder's files chosen with the file input, and each file written
  // offered as a download.
  async withoutAFolderPickerTheFilesComeInAndGoOutAsDownloads(page, origin) {
    const chosen = join(mkdtempSync(join(tmpdir(), "koredit-page-")), "KOR");
    mkdirSync(chosen);
    for (const [name, bytes] of Object.entries(gameFolder("chosen\r\n"))) writeFileSync(join(chosen, name), Buffer.from(bytes));
    try {
      await page.addInitScript(() => {
        delete window.showDirectoryPicker;
      });
      await page.goto(`${origin}/index.html`);
      await page.waitForSelector('body[data-state="start"]', { timeout: TIMEOUT_MS });
      check(await page.isVisible("#with-input") && !(await page.isVisible("#with-picker")), "the file input is not offered");
      await page.setInputFiles("#files", chosen);
      await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
      await waitForRow(page, 7, "Folder: KOR, 2 files");
      await waitForRow(page, 17, "NOTE.TXT: chosen");
      await page.keyboard.type("down");
      await page.keyboard.press("Enter");
      await waitForRow(page, 21, "Status: saved NOTE.TXT");
      const offered = await page.$$eval("#download-list a", (links) =>
        Promise.all(links.map(async (a) => [a.download, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))])));
      check(offered.length === 1 && offered[0][0] === "NOTE.TXT", "offered: " + offered.map((o) => o[0]));
      check(textOf(offered[0][1]) === "down\r\n", "the download holds " + JSON.stringify(textOf(offered[0][1])));
      check(await page.isVisible("#downloads"), "the downloads are not shown");
    } finally {
      rmSync(dirname(chosen), { recursive: true, force: true });
    }
  },

  async escEndsTheProgramAndThePageSaysSo(page, origin) {
    await writeOpfs(page, "end", gameFolder("x\r\n"));
    await openOn(page, origin, "opfs=end");
    await page.keyboard.press("Escape");
    await page.waitForSelector('body[data-state="ended"]', { timeout: TIMEOUT_MS });
    check(await page.$eval("#ended-text", (e) => e.textContent) === "ended with Esc", "the end was not said");
    check(await page.$eval("body", (b) => b.dataset.status) === "0", "the end's status is not 0");
  },
};

async function runCase(name, browser, origin) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  try {
    await page.goto(`${origin}/license.html`);
    await cases[name](page, origin);
    check(errors.length === 0, "the page failed: " + errors.join("; "));
  } finally {
    await context.close();
  }
}

async function main() {
  const [folder, which] = process.argv.slice(2);
  const names = which === "all" ? Object.keys(cases) : [which];
  if (!folder || names.some((n) => !(n in cases))) {
    console.error(`usage: node page_test.mjs PAGE_FOLDER all|${Object.keys(cases).join("|")}`);
    process.exit(2);
  }
  const { server, origin } = await serve(folder);
  let browser = null;
  let failed = 0;
  try {
    // playwright gives the browser a new, empty profile of its own, and
    // --no-sandbox when run as root.
    browser = await chromium.launch({
      executablePath: chromiumPath(),
      headless: true,
      args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync"],
    });
    for (const name of names) {
      try {
        await runCase(name, browser, origin);
        console.log(`ok ${name}`);
      } catch (e) {
        failed++;
        console.log(`FAILED ${name}: ${e.message}`);
      }
    }
  } finally {
    if (browser) await browser.close();
    server.kill();
  }
  console.log(`${names.length - failed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
