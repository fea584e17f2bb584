// koredit's page: the grid of cells the program draws, its font sized so
// that the screen fills the window; the keys and the mouse as the Windows
// console reports them; and the folder the program works on, read in whole
// when it opens and written back file by file as the program changes it.
// The program reaches the page through koreditPage alone; web/page_port.h
// lists every call. Test hooks: ?opfs=NAME opens the folder NAME of the
// origin-private file system instead of asking for one, and &failwrite=FILE
// refuses every write-back of FILE.
"use strict";

const koreditPage = (() => {
  const params = new URLSearchParams(location.search);
  const failWrite = params.get("failwrite");
  const LEAST_FONT_PX = 10;
  const MOST_ROWS = 25;
  const MOST_COLS = 80;
  const MOST_QUEUED = 256;

  const screen = document.getElementById("screen");
  let rows = 0;
  let cols = 0;
  let cells = []; // cells[row][col]: the span of each cell
  let cursorCell = null;
  let cellWidth = 0; // of a cell at a font of 1px
  let cellHeight = 0;
  let folderOpen = false;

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
    const width = window.innerWidth;
    const height = window.innerHeight;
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

  function setCursor(row, col, look) {
    if (cursorCell) {
      cursorCell.classList.remove(cursorCell.dataset.cursor);
      delete cursorCell.dataset.cursor;
      cursorCell = null;
    }
    const cell = look !== 0 && cells[row] ? cells[row][col] : undefined;
    if (!cell) return;
    cell.dataset.cursor = look === 2 ? "cursor-block" : "cursor-underline";
    cell.classList.add(cell.dataset.cursor);
    cursorCell = cell;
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

  // Input events, queued until the program asks for the next one.
  const queue = [];
  let waiting = null;

  function push(event) {
    if (waiting) {
      const wake = waiting;
      waiting = null;
      wake(event);
    } else if (queue.length < MOST_QUEUED) {
      queue.push(event);
    }
  }

  function nextEvent(timeoutMs) {
    if (queue.length > 0) return Promise.resolve(queue.shift());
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
    let control = (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? LEFT_CTRL : 0) | (e.altKey ? LEFT_ALT : 0);
    if (e.getModifierState && e.getModifierState("AltGraph")) control |= LEFT_CTRL | RIGHT_ALT;
    if ((CURSOR_BLOCK.has(e.code) && e.location !== KeyboardEvent.DOM_KEY_LOCATION_NUMPAD) || ENHANCED.has(e.code)) {
      control |= ENHANCED_KEY;
    }
    const vk = virtualKey(e);
    const typed = [...e.key].length === 1 ? e.key : "";
    const units = typed === "" ? [0] : Array.from({ length: typed.length }, (_, i) => typed.charCodeAt(i));
    if (vk === 0 && typed === "") return [];
    return units.map((unit) => ({ kind: 1, fields: [1, vk, 0, unit, control, 1, 0] }));
  }

  function onKey(e) {
    if (!folderOpen || e.isComposing || e.target instanceof HTMLInputElement) return;
    const records = keyRecords(e);
    if (records.length === 0) return;
    e.preventDefault();
    records.forEach(push);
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
    if (!folderOpen || e.button !== 0) return;
    e.preventDefault();
    screen.focus();
    const at = cellAt(e);
    const down = e.type === "mousedown";
    const flags = down && e.detail === 2 ? DOUBLE_CLICK : 0;
    push({ kind: 2, fields: [at.col, at.row, down ? LEFT_BUTTON : 0, controlOf(e), flags, 0, 0] });
  }

  function onWheel(e) {
    if (!folderOpen || e.deltaY === 0) return;
    e.preventDefault();
    const at = cellAt(e);
    const turn = e.deltaY < 0 ? 120 : -120;
    push({ kind: 2, fields: [at.col, at.row, (turn & 0xffff) << 16, controlOf(e), WHEELED, 0, 0] });
  }

  // The folder: its files read in whole, and where the program's changes go.
  let files = []; // { name, bytes }
  let folderName = "";
  let folder = null; // a directory handle to write back to, or null: downloads
  const written = []; // the names written back, in order
  const downloads = new Map(); // name: bytes, where the browser cannot write to the folder

  async function readFolder(handle) {
    const read = [];
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind !== "file") continue;
      read.push({ name, bytes: new Uint8Array(await (await entry.getFile()).arrayBuffer()) });
    }
    read.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    return read;
  }

  // The files of a folder chosen with the file input: those at its top.
  async function readChosen(list) {
    const read = [];
    let name = "";
    for (const file of list) {
      const parts = (file.webkitRelativePath || file.name).split("/");
      if (parts.length > 2) continue;
      if (parts.length === 2) name = parts[0];
      read.push({ name: parts[parts.length - 1], bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    return { name, read };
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
            const handle = await window.showDirectoryPicker({ id: "koredit-game", mode: "readwrite" });
            folder = handle;
            files = await readFolder(handle);
            resolve(handle.name);
          } catch (e) {
            // Not picked: the button stays.
          }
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

  async function openFolder() {
    const opfs = params.get("opfs");
    let name;
    if (opfs !== null) {
      const root = await navigator.storage.getDirectory();
      folder = await root.getDirectoryHandle(opfs, { create: true });
      files = await readFolder(folder);
      name = opfs;
    } else {
      name = await askForFolder();
    }
    folderName = name;
    folderOpen = true;
    setState("running");
    screen.focus();
  }

  const DONE = 0;
  const REFUSED = 1;
  const FAILED = 2;

  function answerOf(error) {
    return error && (error.name === "NotAllowedError" || error.name === "SecurityError") ? REFUSED : FAILED;
  }

  function showDownloads() {
    const list = document.getElementById("download-list");
    list.replaceChildren();
    for (const [name, bytes] of downloads) {
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      link.download = name;
      link.textContent = name;
      item.appendChild(link);
      list.appendChild(item);
    }
    document.getElementById("downloads").hidden = downloads.size === 0;
  }

  // A file put whole: the browser writes a temporary file and puts it in
  // place when the writer closes.
  async function writeBack(name, bytes) {
    if (name === failWrite) return REFUSED;
    if (!folder) {
      downloads.set(name, bytes);
      showDownloads();
      written.push(name);
      return DONE;
    }
    let writer = null;
    try {
      const handle = await folder.getFileHandle(name, { create: true });
      writer = await handle.createWritable();
      await writer.write(bytes);
      await writer.close();
    } catch (e) {
      if (writer) await writer.abort().catch(() => {});
      return answerOf(e);
    }
    written.push(name);
    return DONE;
  }

  async function remove(name) {
    if (name === failWrite) return REFUSED;
    if (!folder) {
      downloads.delete(name);
      showDownloads();
      return DONE;
    }
    try {
      await folder.removeEntry(name);
    } catch (e) {
      if (e.name !== "NotFoundError") return answerOf(e);
    }
    return DONE;
  }

  function ended(status, text) {
    folderOpen = false;
    setState("ended");
    document.body.dataset.status = String(status);
    document.getElementById("ended-text").textContent = text;
    const list = document.getElementById("written-list");
    list.replaceChildren(...[...new Set(written)].map((name) => {
      const item = document.createElement("li");
      item.textContent = "written: " + name;
      return item;
    }));
    document.getElementById("ended").hidden = false;
  }

  document.getElementById("again").addEventListener("click", () => location.reload());
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("resize", () => push({ kind: 3, fields: [0, 0, 0, 0, 0, 0, 0] }));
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
    windowCells,
    drawCells,
    setCursor,
    bell,
    nextEvent,
    writeBack,
    remove,
    ended,
  };
})();

// The program's module starts once its script has loaded; what it prints
// goes to the console.
var Module = { print: (text) => console.log(text), printErr: (text) => console.warn(text) };
