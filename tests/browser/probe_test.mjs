// The page's test vehicle (web/page_probe.cpp, build-web/probe/), on the
// browser's backend: what the editor cannot show one by one, each key's
// code as the program gets it, the cell of each click and turn of the
// wheel, a paste's text, and every glyph of code page 437 in the 16 PC
// colours.
//
// Usage: node probe_test.mjs PAGE_FOLDER CASE[,CASE...]|all
import { TIMEOUT_MS, bytesOf, caseNames, check, rowsOf, runCases, waitForRow, writeOpfs } from "./harness.mjs";

const [pageFolder, which] = process.argv.slice(2);

async function openProbe(page, origin, name) {
  await writeOpfs(page, name, { "NOTE.TXT": bytesOf("x\r\n") });
  await page.goto(`${origin}/probe/index.html?opfs=${name}`);
  await page.waitForSelector('body[data-state="running"]', { timeout: TIMEOUT_MS });
  await waitForRow(page, 1, "koredit page probe");
}

const cases = {
  async keysComeAsThePcsCodes({ page, origin }) {
    await openProbe(page, origin, "keys");
    check(await page.evaluate(() => document.activeElement.id) === "screen", "the page did not take the focus");
    const keys = [
      ["ArrowUp", "0x4800"], ["ArrowRight", "0x4D00"], ["Control+ArrowRight", "0x7400"], ["Shift+Tab", "0x0F00"],
      ["F1", "0x3B00"], ["F10", "0x4400"], ["F11", "0x8500"], ["Shift+F5", "0x5800"], ["Control+F1", "0x5E00"],
      ["Alt+F1", "0x6800"], ["Alt+x", "0x2D00"], ["Alt+1", "0x7800"], ["Control+a", "0x0001"], ["Control+Enter", "0x000A"],
      ["Home", "0x4700"], ["PageDown", "0x5100"], ["Delete", "0x5300"], ["Insert", "0x5200"], ["Control+Home", "0x7700"],
      ["NumpadAdd", "0x002B"], ["Numpad8", "0x4800"], ["Tab", "0x0009"], ["Backspace", "0x0008"], ["Enter", "0x000D"],
      ["F12", "0x8600"], ["Alt+F10", "0x7100"], ["a", "0x0061"], ["Shift+A", "0x0041"],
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
  },

  async theScreenIsCodePage437InTheSixteenColours({ page, origin }) {
    await openProbe(page, origin, "look");
    await waitForRow(page, 4, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");
    await waitForRow(page, 5, "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀");
    await waitForRow(page, 6, "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»");
    await waitForRow(page, 7, "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0");
    const backgrounds = await page.$$eval("#screen .row:nth-child(3) span", (cells) =>
      [13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49, 52, 55, 58].map((c) => getComputedStyle(cells[c]).backgroundColor));
    const palette = ["0, 0, 0", "0, 0, 170", "0, 170, 0", "0, 170, 170", "170, 0, 0", "170, 0, 170", "170, 85, 0",
      "170, 170, 170", "85, 85, 85", "85, 85, 255", "85, 255, 85", "85, 255, 255", "255, 85, 85", "255, 85, 255",
      "255, 255, 85", "255, 255, 255"].map((rgb) => `rgb(${rgb})`);
    check(JSON.stringify(backgrounds) === JSON.stringify(palette), "the colours are " + backgrounds.join(" "));
    const rows = await rowsOf(page);
    check(rows.length === 25 && rows.every((r) => r.length === 80), "the screen is not 80 x 25");
  },

  async theMouseGivesTheCellUnderIt({ page, origin }) {
    await openProbe(page, origin, "mouse");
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
    await page.mouse.wheel(0, 100);
    await waitForRow(page, 20, "Last mouse: wheel down at row 10, column 20");
  },

  // A paste is one event, never keys: the characters that can be typed,
  // in code page 437, cut at a line end; Ctrl+V is left to the browser.
  async aPasteComesAsOneEvent({ page, origin }) {
    await openProbe(page, origin, "paste");
    const paste = (text) => page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData("text/plain", text);
      window.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
    await paste("Big Gun é");
    await waitForRow(page, 21, 'Last paste: "Big Gun é"');
    await paste("two\r\nlines");
    await waitForRow(page, 21, 'Last paste: "twolines" cut');
    await page.keyboard.press("x");
    await waitForRow(page, 19, "Last key: 0x0078");
    await page.keyboard.press("Control+v");
    await page.waitForTimeout(200);
    await waitForRow(page, 19, "Last key: 0x0078");
  },

  async escEndsTheProgramAndThePageSaysSo({ page, origin }) {
    await openProbe(page, origin, "end");
    await page.keyboard.press("Escape");
    await page.waitForSelector('body[data-state="ended"]', { timeout: TIMEOUT_MS });
    const said = await page.$$eval("#ended-text p", (lines) => lines.map((l) => l.textContent));
    check(JSON.stringify(said) === '["koredit: ended with Esc"]', "the end said " + JSON.stringify(said));
  },
};

const names = caseNames(cases, which, "node probe_test.mjs PAGE_FOLDER");
await runCases(cases, names, pageFolder, {});
