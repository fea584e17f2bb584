// koredit's page: the grid of cells the program draws, its font sized so
// that the screen fills the window; the keys, the mouse and pastes as the
// Windows console and a terminal report them; and the folder the program
// works on, read in whole when it opens and written back file by file as
// the program changes it (through the File System Access API where the
// browser has it, else as downloads). The program reaches the page through
// koreditPage alone; web/page_port.h lists every call.
//
// Leaving the page with work not saved asks first (the browser's own
// question); once the player leaves, the run ends as a hang-up ends it, and
// what that end writes to the folder, which the page can no longer write
// to, is kept in the page's storage and put in the folder at its next open.
//
// Test hooks: ?opfs=NAME opens the folder NAME of the origin-private file
// system instead of asking for one, and &failwrite=FILE refuses every
// write-back of FILE.
"use strict";

const koreditPage = (() => {
  const params = new URLSearchParams(location.search);
  const failWrite = params.get("failwrite");
  const opfsName = params.get("opfs");
  const pageRoot = new URL(".", document.currentScript.src);
  const LEAST_FONT_PX = 10;
  const MOST_ROWS = 25;
  const MOST_COLS = 80;
  const MOST_QUEUED = 256;
  // What the page keeps of a run that ends as the page is left: loadout
  // texts, far under this.
  const MOST_KEPT_BYTES = 256 * 1024;

  const screen = document.getElementById("screen");
  const area = document.getElementById("page");
  let rows = 0;
  let cols = 0;
  let cells = []; // cells[row][col]: the span of each cell
  let cursorCell = null;
  let cellWidth = 0; // of a cell at a font of 1px
  let cellHeight = 0;
  let running = false;

  // For the benchmarks: when the first frame was drawn, and how long each
  // key took to draw.
  const timing = { keyDrawMs: [] };
  let keyAt = null;

  function setState(state) {
    document.body.dataset.state = state;
  }

  // The size of a cell per pixel of font, from a run of cells at 100px.
  function measureCell() {
    const probe = document.createElement("span");
    probe.className = "row";
    probe.style.cssText = "position:absolute;visibility:hidden;font-size:100px;display:inline-block";
    probe.textContent = "0".repeat(MOST_COLS);
    screen.appendChild(probe);
    const box = probe.getBoundingClientRect();
    screen.removeChild(probe);
    cellWidth = box.width / MOST_COLS / 100;
    cellHeight = box.height / 100;
    screen.style.setProperty("--cell-width", cellWidth + "em");
  }

  function buildGrid(newRows, newCols) {
    rows = newRows;
    cols = newCols;
    cursorCell = null;
    cells = [];
    screen.replaceChildren();
    for (let r = 0; r < rows; r++) {
      const row = document.createElement("div");
      row.className = "row";
      const line = [];
      for (let c = 0; c < cols; c++) {
        const cell = document.createElement("span");
        cell.className = "f7 b0";
        cell.textContent = " ";
        row.appendChild(cell);
        line.push(cell);
      }
      screen.appendChild(row);
      cells.push(line);
    }
  }

  // The cells that fit the window at the least font, at most 25 x 80; the
  // grid takes that size, at the largest font that fits.
  function windowCells() {
    if (cellWidth === 0) measureCell();
    const width = area.clientWidth;
    const height = area.clientHeight;
    const fitRows = Math.max(1, Math.min(MOST_ROWS, Math.floor(height / (cellHeight * LEAST_FONT_PX))));
    const fitCols = Math.max(1, Math.min(MOST_COLS, Math.floor(width / (cellWidth * LEAST_FONT_PX))));
    if (fitRows !== rows || fitCols !== cols) buildGrid(fitRows, fitCols);
    const font = Math.min(width / (cols * cellWidth), height / (rows * cellHeight));
    screen.style.fontSize = Math.max(LEAST_FONT_PX, Math.floor(font * 4) / 4) + "px";
    return { rows, cols };
  }

  function drawCells(row, col, run) {
    const line = cells[row];
    if (!line) return;
    for (let i = 0; i < run.length && col + i < cols; i++) {
      const cell = line[col + i];
      const text = String.fromCodePoint(run[i] >>> 8);
      const attr = run[i] & 0xff;
      const look = "f" + (attr & 15) + " b" + (attr >> 4);
      if (cell.textContent !== text) cell.textContent = text;
      if (cell.dataset.look !== look) {
        cell.dataset.look = look;
        cell.className = look;
      }
    }
    if (cursorCell) cursorCell.classList.add(cursorCell.dataset.cursor);
  }

  // Ends each frame.
  function setCursor(row, col, look) {
    if (cursorCell) {
      cursorCell.classList.remove(cursorCell.dataset.cursor);
      delete cursorCell.dataset.cursor;
      cursorCell = null;
    }
    const cell = look !== 0 && cells[row] ? cells[row][col] : undefined;
    if (cell) {
      cell.dataset.cursor = look === 2 ? "cursor-block" : "cursor-underline";
      cell.classList.add(cell.dataset.cursor);
      cursorCell = cell;
    }
    const now = performance.now();
    if (keyAt !== null) timing.keyDrawMs.push(now - keyAt);
    keyAt = null;
  }

  let audio = null;
  function bell() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      tone.frequency.value = 800;
      tone.connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (e) {
      // No sound where the browser gives none.
    }
  }

  // Input events, queued until the program asks for them.
  const KEY = 1;
  const MOUSE = 2;
  const RESIZE = 3;
  const PASTE = 4;
  const LEAVING = 5;
  const queue = [];
  let waiting = null;
  let givenText = ""; // the text of the paste last given
  let mouseOn = false;
  let leaving = false; // the player is leaving the page
  let leavingTaken = false; // ... and the program knows it: the run is ending

  function give(event) {
    if (event.kind === PASTE) givenText = event.text;
    if (event.kind === LEAVING) leavingTaken = true;
    return event;
  }

  function push(event) {
    if (!running || leaving) return;
    if (waiting) {
      const wake = waiting;
      waiting = null;
      wake(give(event));
    } else if (queue.length < MOST_QUEUED) {
      queue.push(event);
    }
  }

  function nextEvent(timeoutMs) {
    if (queue.length > 0) return Promise.resolve(give(queue.shift()));
    return new Promise((resolve) => {
      let timer = null;
      waiting = (event) => {
        if (timer !== null) clearTimeout(timer);
        resolve(event);
      };
      if (timeoutMs >= 0) {
        timer = setTimeout(() => {
          waiting = null;
          resolve(null);
        }, timeoutMs);
      }
    });
  }

  function takeEvent() {
    return queue.length > 0 ? give(queue.shift()) : null;
  }

  function flushInput() {
    queue.length = 0;
  }

  function setMouse(on) {
    mouseOn = on;
    screen.classList.toggle("mouse", on);
  }

  // The Windows virtual-key codes of the keys by their place on the
  // keyboard (KeyboardEvent.code); letters go by the layout's own letter.
  const VIRTUAL_KEYS = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0d, NumpadEnter: 0x0d, ShiftLeft: 0x10, ShiftRight: 0x10,
    ControlLeft: 0x11, ControlRight: 0x11, AltLeft: 0x12, AltRight: 0x12, Pause: 0x13, CapsLock: 0x14,
    Escape: 0x1b, Space: 0x20, PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24, ArrowLeft: 0x25,
    ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Insert: 0x2d, Delete: 0x2e, MetaLeft: 0x5b,
    MetaRight: 0x5c, ContextMenu: 0x5d, NumpadMultiply: 0x6a, NumpadAdd: 0x6b, NumpadSubtract: 0x6d,
    NumpadDecimal: 0x6e, NumpadDivide: 0x6f, NumLock: 0x90, ScrollLock: 0x91, Semicolon: 0xba, Equal: 0xbb,
    Comma: 0xbc, Minus: 0xbd, Period: 0xbe, Slash: 0xbf, Backquote: 0xc0, BracketLeft: 0xdb,
    Backslash: 0xdc, BracketRight: 0xdd, Quote: 0xde, IntlBackslash: 0xe2,
  };
  // The keypad with Num Lock off: its cursor keys, which come without the
  // enhanced-key flag of the cursor block's.
  const KEYPAD_CURSOR = {
    Insert: 0x2d, End: 0x23, ArrowDown: 0x28, PageDown: 0x22, ArrowLeft: 0x25, Clear: 0x0c,
    ArrowRight: 0x27, Home: 0x24, ArrowUp: 0x26, PageUp: 0x21, Delete: 0x2e,
  };
  const CURSOR_BLOCK = new Set(["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", "Home", "End",
    "PageUp", "PageDown", "Insert", "Delete"]);
  const ENHANCED = new Set(["NumpadEnter", "NumpadDivide", "ControlRight", "AltRight"]);
  const RIGHT_ALT = 0x01;
  const LEFT_ALT = 0x02;
  const LEFT_CTRL = 0x08;
  const SHIFT = 0x10;
  const ENHANCED_KEY = 0x100;

  function virtualKey(e) {
    const code = e.code || "";
    if (code.startsWith("Key")) {
      return /^[a-zA-Z]$/.test(e.key) ? e.key.toUpperCase().charCodeAt(0) : code.charCodeAt(3);
    }
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    const f = /^F([0-9]+)$/.exec(code);
    if (f) return 0x6f + Number(f[1]);
    if (/^Numpad[0-9]$/.test(code)) {
      if (/^[0-9]$/.test(e.key)) return 0x60 + Number(e.key);
      return KEYPAD_CURSOR[e.key] || 0;
    }
    if (code === "NumpadDecimal" && e.key !== ".") return KEYPAD_CURSOR[e.key] || 0;
    return VIRTUAL_KEYS[code] || 0;
  }

  // The console's key records of a key pressed: one, or two for a
  // character beyond the first 65536 (its UTF-16 halves).
  function keyRecords(e) {
    let control = controlOf(e);
    if (e.getModifierState && e.getModifierState("AltGraph")) control |= LEFT_CTRL | RIGHT_ALT;
    if ((CURSOR_BLOCK.has(e.code) && e.location !== KeyboardEvent.DOM_KEY_LOCATION_NUMPAD) || ENHANCED.has(e.code)) {
      control |= ENHANCED_KEY;
    }
    const vk = virtualKey(e);
    const typed = [...e.key].length === 1 ? e.key : "";
    const units = typed === "" ? [0] : Array.from({ length: typed.length }, (_, i) => typed.charCodeAt(i));
    if (vk === 0 && typed === "") return [];
    return units.map((unit) => ({ kind: KEY, fields: [1, vk, 0, unit, control, 1, 0] }));
  }

  // The keys that paste: left to the browser, whose paste event follows.
  function pastes(e) {
    const letterV = e.code === "KeyV" || e.key === "v" || e.key === "V";
    return (letterV && (e.ctrlKey || e.metaKey) && !e.altKey) || (e.code === "Insert" && e.shiftKey && !e.ctrlKey);
  }

  function onKey(e) {
    if (!running || e.isComposing || chooser.open || e.target instanceof HTMLInputElement || pastes(e)) return;
    const records = keyRecords(e);
    if (records.length === 0) return;
    e.preventDefault();
    keyAt = performance.now();
    records.forEach(push);
  }

  function onPaste(e) {
    if (!running || chooser.open) return;
    const text = e.clipboardData ? e.clipboardData.getData("text") : "";
    e.preventDefault();
    if (text !== "") push({ kind: PASTE, fields: [0, 0, 0, 0, 0, 0, 0], text });
  }

  // The mouse as console records: the cell under the pointer, from 0.
  const LEFT_BUTTON = 0x01;
  const DOUBLE_CLICK = 0x02;
  const WHEELED = 0x04;

  function cellAt(e) {
    const box = screen.getBoundingClientRect();
    const col = Math.floor(((e.clientX - box.left) / box.width) * cols);
    const row = Math.floor(((e.clientY - box.top) / box.height) * rows);
    return { row: Math.min(Math.max(row, 0), rows - 1), col: Math.min(Math.max(col, 0), cols - 1) };
  }

  function controlOf(e) {
    return (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? LEFT_CTRL : 0) | (e.altKey ? LEFT_ALT : 0);
  }

  function onMouse(e) {
    if (!running || e.button !== 0) return;
    e.preventDefault();
    screen.focus();
    if (!mouseOn) return;
    const at = cellAt(e);
    const down = e.type === "mousedown";
    const flags = down && e.detail === 2 ? DOUBLE_CLICK : 0;
    push({ kind: MOUSE, fields: [at.col, at.row, down ? LEFT_BUTTON : 0, controlOf(e), flags, 0, 0] });
  }

  function onWheel(e) {
    if (!running || e.deltaY === 0) return;
    e.preventDefault();
    if (!mouseOn) return;
    const at = cellAt(e);
    const turn = e.deltaY < 0 ? 120 : -120;
    push({ kind: MOUSE, fields: [at.col, at.row, (turn & 0xffff) << 16, controlOf(e), WHEELED, 0, 0] });
  }

  function onResize() {
    const last = queue[queue.length - 1];
    if (!last || last.kind !== RESIZE) push({ kind: RESIZE, fields: [0, 0, 0, 0, 0, 0, 0] });
  }

  // The folder: its files read in whole, and where the program's changes
  // go: back into it (folder, a directory handle), or else offered as
  // downloads.
  let files = []; // { name, bytes }: as the program is given them
  let folderName = "";
  let folder = null;
  let helpBytes = new Uint8Array(0);
  let inUse = false;
  let releaseLock = () => {};
  const known = new Map(); // name: bytes, of each file the folder holds as the page knows it
  const inRealFolder = new Set(); // the names the player's folder held as it was read
  const written = []; // the names written back, in order
  const downloads = new Map(); // name: { bytes, why }, each file to take from the page
  const removals = new Set(); // names to remove from the folder, where the page cannot
  const restored = []; // the names of the files the page kept and put in the folder at this open

  const isSwapFile = (name) => name.endsWith(".crswap");

  // The folder's files, but for the browser's own swap files: the temporary
  // file a write in progress goes to (NAME.crswap), which a write cut short
  // may leave behind; the page leaves them where they are.
  async function readFolder(handle) {
    const read = [];
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind !== "file" || isSwapFile(name)) continue;
      read.push({ name, bytes: new Uint8Array(await (await entry.getFile()).arrayBuffer()) });
    }
    return read;
  }

  // The files of a folder chosen with the file input: those at its top.
  async function readChosen(list) {
    const read = [];
    let name = "";
    for (const file of list) {
      const parts = (file.webkitRelativePath || file.name).split("/");
      if (parts.length > 2 || isSwapFile(file.name)) continue;
      if (parts.length === 2) name = parts[0];
      read.push({ name: parts[parts.length - 1], bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    return { name, read };
  }

  // The folder picked last, kept (IndexedDB) so that it can be opened
  // again with a click rather than picked anew.
  function handleStore(use) {
    return new Promise((resolve, reject) => {
      const open = indexedDB.open("koredit", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("folders");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const request = use(db.transaction("folders", "readwrite").objectStore("folders"));
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      };
    });
  }
  const keepHandle = (handle) => handleStore((store) => store.put(handle, "last")).catch(() => {});
  const lastHandle = () => handleStore((store) => store.get("last")).catch(() => undefined);

  async function useHandle(handle) {
    folder = handle;
    files = await readFolder(handle);
    keepHandle(handle);
    return handle.name;
  }

  function askForFolder() {
    setState("start");
    const start = document.getElementById("start");
    start.hidden = false;
    return new Promise((resolve) => {
      if (typeof window.showDirectoryPicker === "function") {
        document.getElementById("with-picker").hidden = false;
        document.getElementById("pick").addEventListener("click", async () => {
          try {
            resolve(await useHandle(await window.showDirectoryPicker({ id: "koredit-game", mode: "readwrite" })));
          } catch (e) {
            // Not picked: the button stays.
          }
        });
        lastHandle().then((handle) => {
          if (!handle) return;
          const again = document.getElementById("reopen");
          again.textContent = "Open " + handle.name + " again";
          again.hidden = false;
          again.addEventListener("click", async () => {
            try {
              if ((await handle.requestPermission({ mode: "readwrite" })) === "granted") resolve(await useHandle(handle));
            } catch (e) {
              again.hidden = true; // gone: it is picked anew
            }
          });
        });
      } else {
        document.getElementById("with-input").hidden = false;
        document.getElementById("files").addEventListener("change", async (e) => {
          const chosen = await readChosen(e.target.files);
          files = chosen.read;
          resolve(chosen.name);
        });
      }
    }).then((name) => {
      start.hidden = true;
      return name;
    });
  }

  async function readHelp() {
    try {
      const answer = await fetch(new URL("README.DOC", pageRoot));
      if (answer.ok) helpBytes = new Uint8Array(await answer.arrayBuffer());
    } catch (e) {
      // No help text: the program says it cannot find one.
    }
  }

  // One tab at a time has a folder open: the others find it in use, as a
  // second koredit finds a folder on a disk.
  function takeLock(name) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request("koredit: " + name, { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        if (lock === null) return undefined;
        return new Promise((release) => {
          releaseLock = release;
        });
      });
    });
  }

  // --- What the page keeps of a run that ended as the page was left ---
  // In localStorage, by the folder's name: the game file as the run left it
  // (its size and hash), by which the same folder is known at a later
  // open, and the files written as the run ended.
  const storageKey = () => "koredit folder " + (opfsName !== null ? "opfs:" : "") + folderName;

  function gameFileOf(map) {
    for (const [name, bytes] of map) if (name.toUpperCase() === "KOR.EXE") return bytes;
    return null;
  }

  // Two 32-bit FNV-1a hashes of different starts, as hex.
  function hashOf(bytes) {
    let a = 0x811c9dc5;
    let b = 0x050c5d1f;
    for (let i = 0; i < bytes.length; i++) {
      a = Math.imul(a ^ bytes[i], 0x01000193);
      b = Math.imul(b ^ bytes[i], 0x01000193);
    }
    return (a >>> 0).toString(16).padStart(8, "0") + (b >>> 0).toString(16).padStart(8, "0");
  }

  function identityOf(map) {
    const game = gameFileOf(map);
    return game === null ? null : { size: game.length, hash: hashOf(game) };
  }

  const toBase64 = (bytes) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(""));
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

  function readKept() {
    try {
      return JSON.parse(localStorage.getItem(storageKey())) || null;
    } catch (e) {
      return null;
    }
  }

  function writeKept(record) {
    try {
      if (Object.keys(record.files).length === 0) localStorage.removeItem(storageKey());
      else localStorage.setItem(storageKey(), JSON.stringify(record));
      return true;
    } catch (e) {
      return false;
    }
  }

  function keptRecord() {
    const record = readKept();
    return record && record.files ? record : { game: identityOf(known), files: {} };
  }

  // A file the ending run writes, as the page is left: kept for the next
  // open.
  function keepForLater(name, bytes) {
    if (bytes.length > MOST_KEPT_BYTES) return FAILED;
    known.set(name, bytes);
    const record = keptRecord();
    record.game = identityOf(known);
    record.files[name] = toBase64(bytes);
    return writeKept(record) ? DONE : NO_SPACE;
  }

  function forgetKept(name) {
    const record = readKept();
    if (!record || !record.files || !(name in record.files)) return;
    delete record.files[name];
    writeKept(record);
  }

  // The second line of a text file (a file koredit kept says there what
  // it is and for which game file), or null.
  function secondLine(bytes) {
    const text = new TextDecoder("latin1").decode(bytes.subarray(0, 512));
    const lines = text.split("\n");
    return lines.length > 2 ? lines[1] : null;
  }

  // At the open of the folder a run ended in as the page was left: the
  // files it wrote then put in the folder, where no file of the player's
  // is in the way (an earlier file kept the same way is not). Where the
  // page writes to the folder they go there and the page forgets them; as
  // downloads, they are offered, and kept until the folder has them.
  async function restoreKept(present) {
    const record = readKept();
    if (!record || !record.files) return;
    const now = identityOf(present);
    if (!record.game || !now || record.game.size !== now.size || record.game.hash !== now.hash) return;
    for (const [name, text] of Object.entries(record.files)) {
      const bytes = fromBase64(text);
      const there = present.get(name);
      if (there && secondLine(there) !== secondLine(bytes)) continue;
      present.set(name, bytes);
      restored.push(name);
      if (folder) {
        if ((await putInFolder(name, bytes, there !== undefined)) === DONE) forgetKept(name);
      } else if (there && there.length === bytes.length && there.every((b, i) => b === bytes[i])) {
        forgetKept(name);
      } else {
        downloads.set(name, { bytes, why: "kept" });
      }
    }
    showDownloads();
  }

  async function openFolder() {
    let lockName;
    if (opfsName !== null) {
      const root = await navigator.storage.getDirectory();
      folder = await root.getDirectoryHandle(opfsName, { create: true });
      files = await readFolder(folder);
      folderName = opfsName;
      lockName = "opfs:" + opfsName;
    } else {
      folderName = await askForFolder();
      lockName = folderName;
    }
    await readHelp();
    inUse = !(await takeLock(lockName));
    const present = new Map(files.map((f) => [f.name, f.bytes]));
    for (const name of present.keys()) inRealFolder.add(name);
    if (!inUse) await restoreKept(present);
    files = [...present].map(([name, bytes]) => ({ name, bytes })).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const f of files) known.set(f.name, f.bytes);
    running = true;
    setState("running");
    screen.focus();
  }

  const DONE = 0;
  const REFUSED = 1;
  const FAILED = 2;
  const NO_SPACE = 3;

  function answerOf(error) {
    if (!error) return FAILED;
    if (error.name === "NotAllowedError" || error.name === "SecurityError") return REFUSED;
    if (error.name === "QuotaExceededError") return NO_SPACE;
    return FAILED;
  }

  const WHY = {
    replaced: "in place of the one in the game folder",
    made: "new: into the game folder",
    kept: "the slot changes kept when the page was left: into the game folder",
    loadout: "the loadout file W wrote: keep it where you like",
  };

  function showDownloads() {
    const list = document.getElementById("download-list");
    list.replaceChildren();
    for (const [name, { bytes, why }] of downloads) {
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      link.download = name;
      link.textContent = name;
      link.dataset.why = why;
      item.append(link, " (" + WHY[why] + ")");
      list.appendChild(item);
    }
    for (const name of removals) {
      const item = document.createElement("li");
      item.textContent = "Remove " + name + " from the game folder";
      item.dataset.remove = name;
      list.appendChild(item);
    }
    const folderFiles = removals.size > 0 || [...downloads.values()].some((d) => d.why !== "loadout");
    document.getElementById("downloads-folder").textContent = folderName;
    document.getElementById("downloads-intro").hidden = !folderFiles;
    const panel = document.getElementById("downloads");
    const hidden = downloads.size === 0 && removals.size === 0;
    if (panel.hidden !== hidden) {
      panel.hidden = hidden;
      onResize(); // the screen has the room the panel leaves
    }
  }

  // A file put whole: the browser writes a temporary file and puts it in
  // place when the writer closes. A file the page knows in the folder is
  // written only while it is still there: one removed meanwhile is not
  // made again behind the program's back.
  async function putInFolder(name, bytes, there) {
    let writer = null;
    try {
      const handle = await folder.getFileHandle(name, { create: !there });
      writer = await handle.createWritable();
      await writer.write(bytes);
      await writer.close();
    } catch (e) {
      if (writer) await writer.abort().catch(() => {});
      return answerOf(e);
    }
    return DONE;
  }

  async function writeBack(name, bytes) {
    if (name === failWrite) return REFUSED;
    if (leavingTaken) return keepForLater(name, bytes);
    if (!folder) {
      forgetKept(name);
      const loadout = downloads.has(name) && downloads.get(name).why === "loadout";
      downloads.set(name, { bytes, why: loadout ? "loadout" : inRealFolder.has(name) ? "replaced" : "made" });
      removals.delete(name);
      known.set(name, bytes);
      showDownloads();
      written.push(name);
      return DONE;
    }
    const answer = await putInFolder(name, bytes, known.has(name));
    if (answer !== DONE) return answer;
    forgetKept(name);
    known.set(name, bytes);
    written.push(name);
    return DONE;
  }

  async function remove(name) {
    if (name === failWrite) return REFUSED;
    const before = known.get(name);
    if (folder && !leavingTaken) {
      try {
        await folder.removeEntry(name);
      } catch (e) {
        if (e.name !== "NotFoundError") return answerOf(e);
      }
    }
    known.delete(name);
    forgetKept(name);
    if (!folder) {
      downloads.delete(name);
      if (before !== undefined && inRealFolder.has(name)) removals.add(name);
      showDownloads();
    }
    return DONE;
  }

  function offerDownload(name, bytes) {
    downloads.set(name, { bytes, why: "loadout" });
    showDownloads();
  }

  // L: a file the player picks, or one the page put in the folder for
  // them at this open. Esc, or the dialog's Cancel, gives up.
  const chooser = document.getElementById("choose");
  const chooserInput = document.getElementById("choose-input");
  let chosenFile = { name: "", bytes: new Uint8Array(0) };
  let choosing = null;
  const PICKED = 1;
  const TOO_LARGE = 2;
  const UNREADABLE = 3;
  const IN_FOLDER = 4;

  function chooseFile(mostBytes) {
    const offered = document.getElementById("choose-kept");
    offered.replaceChildren(...restored.filter((name) => known.has(name)).map((name) => {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = "The slot changes kept in " + name;
      button.addEventListener("click", () => finishChoosing(IN_FOLDER, { name, bytes: new Uint8Array(0) }));
      return button;
    }));
    chooserInput.value = "";
    chooser.showModal();
    document.getElementById("choose-file").focus();
    return new Promise((resolve) => {
      choosing = { resolve, mostBytes };
    });
  }

  function finishChoosing(kind, file) {
    if (!choosing) return;
    const { resolve } = choosing;
    choosing = null;
    chosenFile = file;
    if (chooser.open) chooser.close();
    screen.focus();
    resolve(kind);
  }

  chooserInput.addEventListener("change", async () => {
    const file = chooserInput.files[0];
    if (!file || !choosing) return;
    if (file.size > choosing.mostBytes) return finishChoosing(TOO_LARGE, { name: file.name, bytes: new Uint8Array(0) });
    try {
      finishChoosing(PICKED, { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
    } catch (e) {
      finishChoosing(UNREADABLE, { name: file.name, bytes: new Uint8Array(0) });
    }
  });
  document.getElementById("choose-file").addEventListener("click", () => chooserInput.click());
  document.getElementById("choose-cancel").addEventListener("click", () => finishChoosing(0, chosenFile));
  chooser.addEventListener("close", () => finishChoosing(0, chosenFile));

  // What the program printed: its end says how it went.
  const printed = [];
  function print(text) {
    printed.push(text);
    console.log(text);
  }

  function ended() {
    running = false;
    releaseLock();
    setState("ended");
    document.getElementById("ended-text").replaceChildren(...printed.map((line) => {
      const item = document.createElement("p");
      item.textContent = line;
      return item;
    }));
    // Where the page offers downloads, its panel says what became of them.
    document.getElementById("written-list").replaceChildren(...[...new Set(folder ? written : [])].map((name) => {
      const item = document.createElement("li");
      item.textContent = "written: " + name;
      return item;
    }));
    document.getElementById("ended").hidden = false;
    document.getElementById("again").focus();
  }

  function stopped(what) {
    printed.push("koredit stopped: " + what);
    ended();
  }

  // Leaving with work not saved asks first; left, the run ends there and
  // then, as the page goes: nothing it does then waits for more than the
  // page's own calls, so that all of it is done before the page is gone.
  let unsaved = false;
  window.addEventListener("beforeunload", (e) => {
    if (!running || !unsaved) return;
    e.preventDefault();
    e.returnValue = "";
  });
  window.addEventListener("pagehide", () => {
    if (!running || leaving) return;
    queue.length = 0;
    push({ kind: LEAVING, fields: [0, 0, 0, 0, 0, 0, 0] });
    leaving = true;
    finishChoosing(0, chosenFile);
  });
  // Shown again from the browser's cache, the page starts anew.
  window.addEventListener("pageshow", (e) => {
    if (e.persisted) location.reload();
  });

  document.getElementById("again").addEventListener("click", () => location.reload());
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("paste", onPaste, true);
  window.addEventListener("resize", onResize);
  screen.addEventListener("mousedown", onMouse);
  screen.addEventListener("mouseup", onMouse);
  screen.addEventListener("wheel", onWheel, { passive: false });
  screen.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("load", () => screen.focus());

  return {
    openFolder,
    folderName: () => folderName,
    fileCount: () => files.length,
    fileName: (i) => files[i].name,
    fileBytes: (i) => files[i].bytes,
    helpText: () => helpBytes,
    folderInUse: () => inUse,
    windowCells,
    drawCells,
    setCursor,
    bell,
    nextEvent,
    takeEvent,
    eventText: () => givenText,
    flushInput,
    setMouse,
    setUnsaved: (on) => {
      unsaved = on;
    },
    writeBack,
    remove,
    offerDownload,
    chooseFile,
    chosen: () => chosenFile,
    ended,
    print,
    stopped,
    timing,
  };
})();

// The program's module starts once its script has loaded; what it prints
// is what its end says.
var Module = {
  print: (text) => koreditPage.print(text),
  printErr: (text) => koreditPage.print(text),
  onAbort: (what) => koreditPage.stopped(String(what)),
};
