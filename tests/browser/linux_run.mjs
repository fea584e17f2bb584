// The Linux build's koredit run on a game folder in a tmux server of its
// own, in an 80 x 25 window, as the end-to-end runs start it, so that the
// page can be held to what it writes for the same keys: a session of steps
// (keys pressed, text typed, a text waited for) played into it here and
// into the page by the page's tests.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { check } from "./harness.mjs";

const POLL_MS = 20;
const WAIT_MS = 10000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The keys of a session as the page's tests press them, and as tmux sends
// them to a terminal (Ctrl+Enter there as the LF that xterm sends).
const TMUX_KEYS = {
  Enter: "Enter", Escape: "Escape", ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
  "Control+Enter": "C-j", Home: "Home", End: "End",
};

export class LinuxRun {
  // koredit and make_demo_folder of the Linux build.
  constructor(koredit, makeDemo, sourceDir) {
    this.koredit = koredit;
    this.work = mkdtempSync(join(tmpdir(), "koredit-linux-"));
    this.game = join(this.work, "game");
    this.socket = join(this.work, "tmux.sock");
    execFileSync(makeDemo, [this.game, join(sourceDir, "docs", "README.DOC")], { stdio: "ignore" });
  }

  tmux(...args) {
    return execFileSync("tmux", ["-S", this.socket, "-f", "/dev/null", ...args], {
      encoding: "utf8", stdio: ["ignore", "pipe", "pipe"],
    });
  }

  start() {
    const status = join(this.work, "status");
    this.tmux("new-session", "-d", "-s", "run", "-x", "80", "-y", "25",
      `TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 '${this.koredit}' '${this.game}' 2> '${this.work}/stderr'; ` +
      `echo $? > '${status}'; sleep 30`);
    this.tmux("set-option", "-t", "run", "-g", "escape-time", "0");
  }

  screen() {
    return this.tmux("capture-pane", "-p", "-J", "-t", "run");
  }

  async until(done, what) {
    for (let waited = 0; waited < WAIT_MS; waited += POLL_MS) {
      if (done()) return;
      await sleep(POLL_MS);
    }
    throw new Error(`the Linux build never ${what}; its screen:\n${this.screen()}`);
  }

  press(key) {
    if (!(key in TMUX_KEYS) && key.length !== 1) throw new Error("no tmux name for the key " + key);
    this.tmux("send-keys", "-t", "run", TMUX_KEYS[key] || key);
  }

  type(text) {
    this.tmux("send-keys", "-t", "run", "-l", "--", text);
  }

  waitFor(text) {
    return this.until(() => this.screen().includes(text), `showed "${text}"`);
  }

  // Until koredit has ended; what it printed on the screen then.
  async ended() {
    const status = join(this.work, "status");
    await this.until(() => existsSync(status) && readFileSync(status, "utf8").trim() !== "", "ended");
    return this.screen();
  }

  // A hang-up, as the end-to-end runs send it: the signal to koredit alone.
  async hangUp() {
    const pid = this.pid();
    check(pid !== null, "no koredit process to hang up");
    process.kill(pid, "SIGHUP");
    await this.until(() => this.pid() === null, "ended at the hang-up");
  }

  // The pid of the pane's koredit, or null once it has ended.
  pid() {
    try {
      const shell = this.tmux("display-message", "-p", "-t", "run", "#{pane_pid}").trim();
      const child = execFileSync("pgrep", ["-P", shell, "-x", "koredit"], { encoding: "utf8" }).trim();
      return child === "" ? null : Number(child.split("\n")[0]);
    } catch {
      return null;
    }
  }

  close() {
    try {
      this.tmux("kill-server");
    } catch {
      // ended already
    }
    rmSync(this.work, { recursive: true, force: true });
  }
}

// Plays a session (steps of { press }, { type } and { see }) into a run:
// the Linux build's (a LinuxRun) or the page's (anything with the same
// three calls).
export async function play(run, steps) {
  for (const step of steps) {
    if (step.press) await run.press(step.press);
    else if (step.type) await run.type(step.type);
    else await run.waitFor(step.see);
  }
}
