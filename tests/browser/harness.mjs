// What the page's tests and its benchmark share: Debian's Chromium,
// headless, driven through its DevTools protocol by playwright-core (which
// downloads no browser of its own); the page's folder served by python3 -m
// http.server on 127.0.0.1 alone; the origin-private file system written
// and read; the page's screen read as text.
import { spawn, execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";

export const TIMEOUT_MS = 15000;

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
export function serve(folder) {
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

// playwright gives the browser a new, empty profile of its own, and
// --no-sandbox when run as root.
export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

export function check(condition, what) {
  if (!condition) throw new Error(what);
}

export const bytesOf = (text) => Array.from(Buffer.from(text, "latin1"));
export const textOf = (bytes) => Buffer.from(bytes).toString("latin1");
export const sameBytes = (a, b) => a !== undefined && b !== undefined && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

// The files of a folder on disk, by name, as arrays of bytes.
export function readFolderFiles(folder) {
  const files = {};
  for (const name of readdirSync(folder)) files[name] = Array.from(readFileSync(join(folder, name)));
  return files;
}

// Replaces the origin-private file system's folder name with files.
export async function writeOpfs(page, name, files) {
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

export async function readOpfs(page, name) {
  return page.evaluate(async (name) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(name);
    const files = {};
    for await (const [file, entry] of folder.entries()) {
      files[file] = entry.kind === "file" ? Array.from(new Uint8Array(await (await entry.getFile()).arrayBuffer())) : "a folder";
    }
    return files;
  }, name);
}

export const rowsOf = (page) => page.$$eval("#screen .row", (rows) => rows.map((r) => r.textContent));

// Waits until the screen shows text (on row, from 1, when given).
export async function waitForText(page, text, row = 0) {
  try {
    await page.waitForFunction(
      ([text, row]) => {
        const rows = [...document.querySelectorAll("#screen .row")].map((r) => r.textContent);
        return row === 0 ? rows.join("\n").includes(text) : rows[row - 1] !== undefined && rows[row - 1].includes(text);
      },
      [text, row],
      { timeout: TIMEOUT_MS },
    );
  } catch (e) {
    throw new Error(`the screen never showed "${text}"${row ? " on row " + row : ""}; it shows:\n${(await rowsOf(page)).join("\n")}`);
  }
}

export const waitForRow = (page, row, text) => waitForText(page, text, row);

// Runs each case in a context of its own (a fresh profile: its own
// origin-private file system and storage), opened on the license page of
// the origin, and reports; the process ends with the result.
export async function runCases(cases, names, folder, context) {
  const { server, origin } = await serve(folder);
  let browser = null;
  let failed = 0;
  try {
    browser = await launch();
    for (const name of names) {
      const browserContext = await browser.newContext({ viewport: { width: 1024, height: 700 } });
      const page = await browserContext.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(e.message));
      try {
        await page.goto(`${origin}/license.html`);
        await cases[name]({ page, origin, browserContext, ...context });
        check(errors.length === 0, "the page failed: " + errors.join("; "));
        console.log(`ok ${name}`);
      } catch (e) {
        failed++;
        console.log(`FAILED ${name}: ${e.message}`);
      } finally {
        await browserContext.close();
      }
    }
  } finally {
    if (browser) await browser.close();
    server.kill();
  }
  console.log(`${names.length - failed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

// The case names given on the command line ("all": every case).
export function caseNames(cases, which, usage) {
  const names = which === "all" ? Object.keys(cases) : which ? which.split(",") : [];
  if (names.length === 0 || names.some((n) => !(n in cases))) {
    console.error(`usage: ${usage} all|${Object.keys(cases).join("|")}`);
    process.exit(2);
  }
  return names;
}
