// koredit in the page, in a real browser (tests/browser/harness.mjs): a game
// folder made by the Linux build's make_demo_folder is written into the
// origin-private file system, the page opened on it with ?opfs=NAME, keys,
// clicks and pastes sent, and the folder's bytes read back, each held to
// what the Linux build's koredit writes for the same keys (run in tmux).
//
// Usage: node page_test.mjs PAGE_FOLDER KOREDIT MAKE_DEMO_FOLDER SOURCE_DIR CASE[,CASE...]|all
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import {
  TIMEOUT_MS, caseNames, check, readFolderFiles, readOpfs, rowsOf, runCases, sameBytes, textOf, waitForText,
  writeOpfs,
} from "./harness.mjs";
import { LinuxRun, play } from "./linux_run.mjs";

const [pageFolder, koredit, makeDemo, sourceDir, which] = process.argv.slice(2);
for (const program of [koredit, makeDemo]) {
  if (!program || !existsSync(program)) {
    console.error(`page_test.mjs: no ${program}: the page is held to the Linux build, which make test-web names`);
    process.exit(1);
  }
}

// The session every build must save the same way (the end-to-end runs'
// session_save, which the Windows build is held to as well): the cursor
// moved, slot 3's weapon stepped with Right and its rounds typed at a
// prompt, a weapon renamed in the weapon list and picked into slot 4, then
// Q S.
const EDITED = [
  { see: "Enter Choice" },
  { press: "Enter" }, { see: "Helicopter:[1] Apache" },
  { press: "ArrowDown" }, { press: "ArrowDown" }, { press: "ArrowRight" }, { see: " 3  │5236 " },
];
const SESSION = [
  ...EDITED,
  { press: "r" }, { see: "Enter Number of rounds (0 - 32767?):?" },
  { type: "250" }, { press: "Enter" }, { see: " 3  │5236        250 " },
  { press: "ArrowDown" }, { press: "Enter" }, { see: "Ctrl-Enter=Edit DB Name║Tab=Toggle" },
  { press: "ArrowDown" }, { press: "ArrowDown" }, { press: "Control+Enter" },
  { type: "Big Gun" }, { press: "Enter" }, { see: "║[  3] Big Gun" },
  { press: "Enter" }, { see: " 4  │4664         30 " },
  { press: "Escape" }, { see: "Enter Choice" },
  { press: "Q" }, { see: "S=Quit and Save" }, { press: "s" },
];

// What the Linux build leaves for a session: the folder before and after,
// and the lines it printed as it ended. Run once for each session.
const linuxResults = new Map();
async function linuxResult(name, steps, end) {
  if (!linuxResults.has(name)) {
    const run = new LinuxRun(koredit, makeDemo, sourceDir);
    try {
      const before = readFolderFiles(run.game);
      run.start();
      await play(run, steps);
      const printed = end === "hang-up" ? (await run.hangUp(), "") : await run.ended();
      const lines = printed.split("\n").filter((line) => line.startsWith("koredit: "));
      linuxResults.set(name, { before, after: readFolderFiles(run.game), lines });
    } finally {
      run.close();
    }
  }
  return linuxResults.get(name);
}

// The page's side of play().
function pageRun(page) {
  return {
    press: (key) => page.keyboard.press(key),
    type: (text) => page.keyboard.type(text),
    waitFor: (text) => waitForText(page, text),
  };
}

async function openOn(page, origin, query) {
  await page.goto(`${origin}/index.html?${query}`);
  await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
}

const endedState = (page) => page.waitForSelector('body[data-state="ended"]', { timeout: TIMEOUT_MS });
const endedLines = (page) => page.$$eval("#ended-text p", (lines) => lines.map((l) => l.textContent));

function checkSameFolder(now, expected, what) {
  const names = Object.keys(now).sort();
  check(JSON.stringify(names) === JSON.stringify(Object.keys(expected).sort()),
    `${what} holds ${names.join(" ")}, the Linux build's ${Object.keys(expected).sort().join(" ")}`);
  for (const name of names) check(sameBytes(now[name], expected[name]), `${what}: ${name} is not the Linux build's`);
}

// A failed save: said above the choice it offers (Q keeps the edits, or W
// writes them first), with nothing of the folder changed that the failure
// was about, and the edits still there.
async function checkFailedSave(page, failure) {
  await waitForText(page, "W=write them to a loadout file first, Anything else goes to main menu.");
  const rows = await rowsOf(page);
  const at = rows.findIndex((r) => r.includes("Q=quit, your edits are kept in kor.exe.unsaved.txt"));
  check(at > 0, "no choice that keeps the edits");
  check(rows[at - 1].includes(failure), `the row above the choice says "${rows[at - 1].trim()}", not "${failure}"`);
  await page.keyboard.press("Enter");
  await waitForText(page, "Enter Choice");
  await page.keyboard.press("Enter");
  await waitForText(page, " 3  │5236 ");
}

const cases = {
  async aSessionLeavesTheLinuxBuildsBytes({ page, origin }) {
    const linux = await linuxResult("session", SESSION, "end");
    await writeOpfs(page, "game", linux.before);
    await openOn(page, origin, "opfs=game");
    check(await page.evaluate(() => document.activeElement.id) === "screen", "the page did not take the focus");
    await play(pageRun(page), SESSION);
    await endedState(page);
    checkSameFolder(await readOpfs(page, "game"), linux.after, "the folder");
    const lines = await endedLines(page);
    check(linux.lines.length > 0 && JSON.stringify(lines) === JSON.stringify(linux.lines),
      `the page ends saying ${JSON.stringify(lines)}, the Linux build ${JSON.stringify(linux.lines)}`);
    check(await page.isVisible("#again"), "the page does not offer to open the folder again");
    // Opened again, the folder is the one written: the slot as saved.
    await page.click("#again");
    await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
    await play(pageRun(page), [{ see: "Enter Choice" }, { press: "Enter" }, { see: " 3  │5236        250 " }]);
  },

  async aWriteRefusedIsAFailedSaveWithTheEditsKept({ page, origin }) {
    const linux = await linuxResult("session", SESSION, "end");
    await writeOpfs(page, "refusing", linux.before);
    await openOn(page, origin, "opfs=refusing&failwrite=kor.exe");
    await play(pageRun(page), [...EDITED, { press: "Escape" }, { see: "Enter Choice" }, { press: "Q" },
      { see: "S=Quit and Save" }, { press: "s" }]);
    await checkFailedSave(page, "kor.exe (Permission denied)");
    const now = await readOpfs(page, "refusing");
    check(sameBytes(now["kor.exe"], linux.before["kor.exe"]), "kor.exe changed");
  },

  async aGameFileRemovedBeforeTheSaveIsAFailedSave({ page, origin }) {
    const linux = await linuxResult("session", SESSION, "end");
    await writeOpfs(page, "removed", linux.before);
    await openOn(page, origin, "opfs=removed");
    await play(pageRun(page), [...EDITED, { press: "Escape" }, { see: "Enter Choice" }]);
    await page.evaluate(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("removed");
      await folder.removeEntry("kor.exe");
    });
    await play(pageRun(page), [{ press: "Q" }, { see: "S=Quit and Save" }, { press: "s" }]);
    await checkFailedSave(page, "Input/output error: kor.exe");
    check(!("kor.exe" in (await readOpfs(page, "removed"))), "kor.exe was made again behind the program's back");
  },

  // The page left with a slot changed: the browser asks first, and the
  // run ends as a hang-up ends it on Linux, keeping the change in the same
  // file with the same bytes; opened again, the page puts it in the folder
  // and the program offers it, and L loads it.
  async leavingWithEditsNotSavedAsksFirstAndKeepsThem({ page, origin }) {
    const linux = await linuxResult("hang-up", EDITED, "hang-up");
    const kept = Object.keys(linux.after).filter((name) => !(name in linux.before));
    check(kept.length === 1, "the Linux build's hang-up kept " + kept.join(" "));
    await writeOpfs(page, "left", linux.before);
    await openOn(page, origin, "opfs=left");
    await play(pageRun(page), EDITED);
    const asked = [];
    page.on("dialog", (dialog) => {
      asked.push(dialog.type());
      dialog.accept();
    });
    await page.reload();
    await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
    check(JSON.stringify(asked) === '["beforeunload"]', "leaving asked " + JSON.stringify(asked));
    await waitForText(page, `Unsaved edits are in ${kept[0]}: load ${kept[0]} with L`);
    checkSameFolder(await readOpfs(page, "left"), linux.after, "the folder opened again");
    await page.keyboard.press("l");
    await page.waitForSelector("#choose[open]", { timeout: TIMEOUT_MS });
    await page.click(`#choose-kept button:has-text("${kept[0]}")`);
    await waitForText(page, `Loaded ${kept[0]}: 1 slot changed from Apache 3 on; Q S writes them`);
    // With nothing to lose, leaving asks nothing.
    asked.length = 0;
    await play(pageRun(page), [{ press: "Escape" }, { see: "Q=quit" }, { press: "q" }]);
    await endedState(page);
    await page.reload();
    await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
    check(asked.length === 0, "leaving after the end asked " + JSON.stringify(asked));
  },

  // As the end-to-end run of the mouse: a click picks a slot row, a double
  // click opens the weapon list on another, the wheel moves its highlight
  // and a click chooses the entry.
  async theMousePicksRowsAndWeapons({ page, origin }) {
    const linux = await linuxResult("session", SESSION, "end");
    await writeOpfs(page, "mouse", linux.before);
    await openOn(page, origin, "opfs=mouse");
    await play(pageRun(page), [{ see: "Enter Choice" }, { press: "Enter" }, { see: "Helicopter:[1] Apache" }]);
    const centre = (row, col) => page.$eval(`#screen .row:nth-child(${row}) span:nth-child(${col})`, (c) => {
      const box = c.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    // The screen row of the marker, shown blue on white.
    const marked = () => page.$$eval("#screen .row", (rows) =>
      rows.findIndex((r) => [...r.children].some((c) => c.className === "f1 b15")) + 1);
    let at = await centre(7, 30);
    await page.mouse.click(at.x, at.y);
    await page.waitForFunction(() => [...document.querySelectorAll("#screen .row")]
      .findIndex((r) => [...r.children].some((c) => c.className === "f1 b15")) === 6, null, { timeout: TIMEOUT_MS })
      .catch(async () => {
        throw new Error("the click did not move the marker to row 3; it is on screen row " + (await marked()));
      });
    at = await centre(8, 20);
    await page.mouse.dblclick(at.x, at.y);
    await waitForText(page, "Ctrl-Enter=Edit DB Name");
    at = await centre(10, 10);
    await page.mouse.move(at.x, at.y);
    for (const turn of [100, 100, 100, 100, 100, 100, -100]) {
      await page.mouse.wheel(0, turn);
      await page.waitForTimeout(30);
    }
    await waitForText(page, "[  6]", 8);
    at = await centre(8, 10);
    await page.mouse.click(at.x, at.y);
    await waitForText(page, " 4  │4796         60 ");
  },

  async aSmallWindowShowsTheSizeNote({ page, origin }) {
    const linux = await linuxResult("session", SESSION, "end");
    await writeOpfs(page, "small", linux.before);
    await openOn(page, origin, "opfs=small");
    await waitForText(page, "Enter Choice");
    await page.setViewportSize({ width: 320, height: 200 });
    await page.waitForFunction(() => document.querySelectorAll("#screen .row").length < 24, null, { timeout: TIMEOUT_MS });
    const note = (await rowsOf(page)).join(" ").replace(/\s+/g, " ");
    check(/koredit needs a window of 80 x 24; this one is \d+ x \d+\. Make it larger, or press Ctrl\+C to quit\./.test(note),
      "no size note: " + note);
    await page.setViewportSize({ width: 1024, height: 700 });
    await waitForText(page, "Enter Choice");
  },

  // As in a browser without the folder picker (Firefox, Safari): the
  // folder's files chosen with the file input, and each file the save
  // writes offered as a download of the Linux build's bytes, saying where
  // it goes.
  async withoutAFolderPickerTheFilesComeInAndGoOutAsDownloads({ page, origin }) {
    const linux = await linuxResult("session", SESSION, "end");
    const chosen = join(mkdtempSync(join(tmpdir(), "koredit-page-")), "KOR");
    mkdirSync(chosen);
    for (const [name, bytes] of Object.entries(linux.before)) writeFileSync(join(chosen, name), Buffer.from(bytes));
    try {
      await page.addInitScript(() => {
        delete window.showDirectoryPicker;
      });
      await page.goto(`${origin}/index.html`);
      await page.waitForSelector('body[data-state="start"]', { timeout: TIMEOUT_MS });
      check(await page.isVisible("#with-input") && !(await page.isVisible("#with-picker")), "the file input is not offered");
      await page.setInputFiles("#files", chosen);
      await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
      await play(pageRun(page), SESSION);
      await endedState(page);
      const offered = await page.$$eval("#download-list a", (links) =>
        Promise.all(links.map(async (a) => [a.download, a.dataset.why, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))])));
      const changed = Object.keys(linux.after).filter((name) => !sameBytes(linux.after[name], linux.before[name])).sort();
      check(JSON.stringify(offered.map((o) => o[0]).sort()) === JSON.stringify(changed),
        `offered ${offered.map((o) => o[0]).join(" ")}, the Linux build changed ${changed.join(" ")}`);
      for (const [name, why, bytes] of offered) {
        check(sameBytes(bytes, linux.after[name]), `the download ${name} is not the Linux build's`);
        check(why === (name in linux.before ? "replaced" : "made"), `${name} is offered as ${why}`);
      }
      check(await page.isVisible("#downloads") && (await page.textContent("#downloads-intro")).includes("KOR"),
        "the downloads do not say which folder they go to");
    } finally {
      rmSync(dirname(chosen), { recursive: true, force: true });
    }
  },

  // Where the page cannot write to the folder, the slot changes kept as it
  // was left come back as a download at the next open of the same folder
  // (its name, and its game file's size and hash), and of no other.
  async withoutAFolderPickerKeptEditsComeBackForTheSameFolderOnly({ page, origin }) {
    const linux = await linuxResult("hang-up", EDITED, "hang-up");
    const kept = Object.keys(linux.after).filter((name) => !(name in linux.before));
    const top = mkdtempSync(join(tmpdir(), "koredit-page-"));
    const choose = async (files) => {
      const chosen = join(top, String(Date.now()), "KOR");
      mkdirSync(chosen, { recursive: true });
      for (const [name, bytes] of Object.entries(files)) writeFileSync(join(chosen, name), Buffer.from(bytes));
      await page.waitForSelector('body[data-state="start"]', { timeout: TIMEOUT_MS });
      await page.setInputFiles("#files", chosen);
      await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
    };
    try {
      await page.addInitScript(() => {
        delete window.showDirectoryPicker;
      });
      page.on("dialog", (dialog) => dialog.accept());
      await page.goto(`${origin}/index.html`);
      await choose(linux.before);
      await play(pageRun(page), EDITED);
      await page.reload();
      await choose(linux.before);
      await waitForText(page, `Unsaved edits are in ${kept[0]}: load ${kept[0]} with L`);
      const offered = await page.$$eval("#download-list a", (links) =>
        Promise.all(links.map(async (a) => [a.download, a.dataset.why, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))])));
      check(offered.length === 1 && offered[0][0] === kept[0] && offered[0][1] === "kept",
        "offered: " + JSON.stringify(offered.map((o) => o.slice(0, 2))));
      check(sameBytes(offered[0][2], linux.after[kept[0]]), "the kept file offered is not the Linux build's");
      // A folder of the same name whose game file is another.
      const other = { ...linux.before, "kor.exe": [...linux.before["kor.exe"]] };
      other["kor.exe"][0x40] ^= 0xff;
      await page.reload();
      await choose(other);
      await waitForText(page, "Enter Choice");
      check(!(await rowsOf(page)).join("\n").includes("Unsaved edits"), "another game file's folder is offered the kept edits");
      check(await page.$$eval("#download-list a", (links) => links.length) === 0, "another game file's folder offers downloads");
    } finally {
      rmSync(top, { recursive: true, force: true });
    }
  },

  // W writes the loadout file into the folder and offers it as a
  // download; L loads a file the player picks.
  async wOffersTheLoadoutAndLLoadsAPickedFile({ page, origin }) {
    const linux = await linuxResult("session", SESSION, "end");
    await writeOpfs(page, "files", linux.before);
    await openOn(page, origin, "opfs=files");
    await play(pageRun(page), [{ see: "Enter Choice" }, { press: "w" }, { see: "Write the loadout to: kor.exe.loadout.txt" },
      { press: "Enter" }, { see: "The loadout is in kor.exe.loadout.txt (Q S still writes kor.exe)" }]);
    const written = (await readOpfs(page, "files"))["kor.exe.loadout.txt"];
    const offered = await page.$$eval("#download-list a", (links) =>
      Promise.all(links.map(async (a) => [a.download, a.dataset.why, Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))])));
    check(offered.length === 1 && offered[0][0] === "kor.exe.loadout.txt" && offered[0][1] === "loadout",
      "offered: " + JSON.stringify(offered.map((o) => o.slice(0, 2))));
    check(written !== undefined && sameBytes(offered[0][2], written), "the download is not the file written");
    // The same loadout with slot 3's rounds changed, picked with L.
    const text = textOf(written).replace(/(\[Apache\]\n(?:.*\n)*?3 +weapon \d+ +rounds )8 /, "$1250 ");
    check(text !== textOf(written), "slot 3's line is not in the loadout file:\n" + textOf(written));
    const picked = join(mkdtempSync(join(tmpdir(), "koredit-page-")), "changed.txt");
    writeFileSync(picked, text, "latin1");
    try {
      await page.keyboard.press("l");
      await page.waitForSelector("#choose[open]", { timeout: TIMEOUT_MS });
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#choose-file")]);
      await chooser.setFiles(picked);
      await waitForText(page, "Loaded changed.txt: 1 slot changed from Apache 3 on; Q S writes them");
      // Esc gives the picker up, and nothing is said.
      await page.keyboard.press("l");
      await page.waitForSelector("#choose[open]", { timeout: TIMEOUT_MS });
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => !document.querySelector("#choose").open, null, { timeout: TIMEOUT_MS });
      await page.waitForFunction(() => !document.querySelector("#screen").textContent.includes("Loaded changed.txt"),
        null, { timeout: TIMEOUT_MS });
      await play(pageRun(page), [{ press: "Enter" }, { see: " 3  │5192        250 " }]);
    } finally {
      rmSync(dirname(picked), { recursive: true, force: true });
    }
  },

  // A second tab on the same folder finds it held, as a second koredit
  // does on Linux.
  async aSecondTabFindsTheFolderInUse({ page, origin, browserContext }) {
    const linux = await linuxResult("session", SESSION, "end");
    await writeOpfs(page, "held", linux.before);
    await openOn(page, origin, "opfs=held");
    await waitForText(page, "Enter Choice");
    const second = await browserContext.newPage();
    await openOn(second, origin, "opfs=held");
    await waitForText(second, "kor.exe is locked by another program (another koredit on this folder, or any");
    await waitForText(second, "Hit any key to return to the page");
    await second.keyboard.press("Enter");
    await endedState(second);
    // Once the first has ended, the folder opens.
    await play(pageRun(page), [{ press: "Escape" }, { see: "Q=quit" }, { press: "q" }]);
    await endedState(page);
    await second.click("#again");
    await waitForText(second, "Enter Choice");
  },

  // A folder without README.DOC: ? shows the help text served with the
  // page, as an installed koredit shows its own.
  async theHelpTextIsThePagesWhereTheFolderHasNone({ page, origin }) {
    const linux = await linuxResult("session", SESSION, "end");
    const files = { ...linux.before };
    delete files["README.DOC"];
    await writeOpfs(page, "helpless", files);
    await openOn(page, origin, "opfs=helpless");
    await play(pageRun(page), [{ see: "Enter Choice" }, { press: "?" }, { see: "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR" }]);
  },
};

const names = caseNames(cases, which, "node page_test.mjs PAGE_FOLDER KOREDIT MAKE_DEMO_FOLDER SOURCE_DIR");
await runCases(cases, names, pageFolder, {});
