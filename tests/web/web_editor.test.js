// End to end in a browser: the web page in headless Chromium, typed on as a user types.
//   1. The page loads; its first frame equals, byte for byte, the native renderer's frame of the
//      program's first screen; the canvas is scaled by whole device pixels.
//   2. Stepping the active code to 65 with Shift+"+" and "+", then F3, shows the letter A in the
//      preview cells, every dot.
//   3. Space, F2, a typed comment and Enter put the record into brelv.out: in the page's view,
//      in the file downloaded with the Download button, and again after a reload.
//   4. F5 clears the glyph and does not reload the page. The mouse, as the keys it stands for:
//      a click on the edit grid flips a pixel, a drag paints a row, the wheel steps the code.
//   5. Clear (confirmed) empties brelv.out, and the build buttons then say there is nothing to
//      build; an uploaded brelv.out is continued by the next save. The sample line, typed into,
//      shows the uploaded glyphs and then the saved one, at 16 and 32 pixels, every dot.
//   6. The build buttons make fonts of brelv.out, each downloaded and read back: the PSF's
//      header and glyphs, the BDF's ENCODING and BITMAP lines, the C header compiled with cc,
//      the PNG chart decoded by ImageMagick and a changed cell compared dot by dot; each equal
//      to what runeloom-font makes of the same brelv.out (the chart pixel for pixel); the OTB
//      and TTF equal to runeloom-font's, the TTF the very font the sample line is drawn in.
//   7. A chosen raw font restarts the program with it (F3 loads its glyph), gzip-compressed or
//      as .hex too; so does a records file, over the standard font, its malformed line named; a
//      file that is no font is refused with a reason and the program keeps its font.
//   8. Two tabs share brelv.out: saves in each, one right after the other, both land, in both
//      tabs' views and after a reload. A tab in a browser without Web Locks still saves.
//   9. Esc ends the program: the sign-off line shows and the start button appears; after
//      "Start again", Ctrl+C ends it with exit code 255.
// Usage: node web_editor.test.js SITE_FOLDER REFERENCE.rgba STANDARD_FONT.psf RUNELOOM_FONT
//        [SCREENSHOT.png]
"use strict";

const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const zlib = require("zlib");
const os = require("os");
const path = require("path");
const { serve, launch, close } = require("./browser");
const { vgaRgb } = require("./vga_palette");
const { typeSample, waitForSample, sampleFontBytes } = require("./font_sample_check");

const [siteFolder, referencePath, fontPath, fontToolPath, screenshotPath] = process.argv.slice(2);
const kWidth = 720;
const kCellWidth = 9;
const kCellHeight = 16;
const kWaitMs = 60000; // generous: CI machines may be loaded
const kLightGrey = vgaRgb("light grey");
const kBlack = vgaRgb("black");
const kLetterA = [0, 0, 16, 56, 108, 198, 198, 254, 198, 198, 198, 198, 0, 0, 0, 0];
const kPsf1HeaderSize = 4;

// The standard font's 256 glyphs of 16 rows, to read text off the screen.
const font = fs.readFileSync(fontPath).subarray(kPsf1HeaderSize, kPsf1HeaderSize + 256 * 16);

// --- reading the screen ------------------------------------------------------------------------

// The canvas's pixels as RGBA bytes; with first, the first frame the page drew.
async function frame(page, first = false) {
  const base64 = await page.evaluate((first) => {
    const canvas = document.getElementById("screen");
    const data = first
      ? window.runeloom.firstFrame
      : canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  }, first);
  return Buffer.from(base64, "base64");
}

function pixel(pixels, x, y) {
  const at = (y * kWidth + x) * 4;
  return [pixels[at], pixels[at + 1], pixels[at + 2]];
}

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// The dots of a cell (0-based) drawn in the colour, as 16 bytes of 8 dots (the ninth aside).
function cellDots(pixels, column, row, colour) {
  const rows = [];
  for (let line = 0; line < kCellHeight; line++) {
    let bits = 0;
    for (let dot = 0; dot < 8; dot++)
      if (same(pixel(pixels, column * kCellWidth + dot, row * kCellHeight + line), colour))
        bits |= 0x80 >> dot;
    rows.push(bits);
  }
  return rows;
}

// The character a cell shows in the standard font, trying each of its colours as the dots'.
function cellCharacter(pixels, column, row) {
  const colours = [];
  for (let line = 0; line < kCellHeight; line++)
    for (let dot = 0; dot < kCellWidth; dot++) {
      const p = pixel(pixels, column * kCellWidth + dot, row * kCellHeight + line);
      if (!colours.some((c) => same(c, p))) colours.push(p);
    }
  if (colours.length === 1) return " ";
  for (const colour of colours) {
    const dots = cellDots(pixels, column, row, colour);
    for (let code = 0x21; code < 0x7f; code++)
      if (dots.every((bits, line) => bits === font[code * 16 + line]))
        return String.fromCharCode(code);
  }
  return "?";
}

function rowText(pixels, row) {
  let text = "";
  for (let column = 0; column < 80; column++) text += cellCharacter(pixels, column, row);
  return text.trimEnd();
}

// --- the steps ---------------------------------------------------------------------------------

function fail(message) {
  console.error("FAIL: " + message);
  process.exit(1);
}

async function waitFor(page, what, predicate, ...args) {
  try {
    await page.waitForFunction(predicate, { timeout: kWaitMs, polling: 50 }, ...args);
  } catch (error) {
    fail(`timed out waiting for ${what}`);
  }
}

async function waitForScreen(page, what, check) {
  const deadline = Date.now() + kWaitMs;
  for (;;) {
    const pixels = await frame(page);
    if (check(pixels)) return pixels;
    if (Date.now() > deadline) fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function press(page, key, modifier) {
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  if (modifier) await page.keyboard.up(modifier);
}

async function waitUntilRunning(page) {
  await waitFor(
    page,
    "the program's first frame",
    () =>
      window.runeloom &&
      window.runeloom.running &&
      window.runeloom.ready &&
      window.runeloom.frames > 0,
  );
}

// The page keeps its first frame's pixels only when asked before it loads.
async function keepFirstFrame(page) {
  await page.evaluateOnNewDocument(() => {
    window.runeloomTestHooks = true;
  });
}

async function checkFirstFrame(page) {
  const reference = fs.readFileSync(referencePath);
  const first = await frame(page, true);
  assert.strictEqual(first.length, reference.length, "first frame size");
  let differing = 0;
  let example = "";
  for (let i = 0; i < reference.length; i += 4) {
    if (first.compare(reference, i, i + 4, i, i + 4) !== 0) {
      if (differing++ === 0) {
        const n = i / 4;
        example =
          ` (first at x ${n % kWidth}, y ${Math.floor(n / kWidth)}: ` +
          `${[...first.subarray(i, i + 4)]} instead of ${[...reference.subarray(i, i + 4)]})`;
      }
    }
  }
  if (differing)
    fail(`${differing} pixels of the first frame differ from the native renderer's${example}`);
  console.log("ok: first frame equals the native renderer's");
}

// The canvas's device pixels per screen dot, across and down.
function canvasScale(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    return [
      (box.width * window.devicePixelRatio) / canvas.width,
      (box.height * window.devicePixelRatio) / canvas.height,
    ];
  });
}

// At each device pixel ratio and window size, the largest whole scale that fits.
async function checkScales(browser, url) {
  const cases = [
    { width: 1160, height: 560, ratio: 1, expected: 1 },
    { width: 1160, height: 560, ratio: 1.5, expected: 1 },
    { width: 1160, height: 560, ratio: 2, expected: 2 },
    { width: 1900, height: 1000, ratio: 1, expected: 2 },
  ];
  const page = await browser.newPage();
  for (const c of cases) {
    await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.ratio });
    await page.goto(url);
    await waitUntilRunning(page);
    const [across, down] = await canvasScale(page);
    // Layout rounds CSS sizes to 1/64 px; painting snaps them to whole device pixels.
    if (Math.abs(across - c.expected) * 720 >= 0.5 || Math.abs(down - c.expected) * 400 >= 0.5)
      fail(
        `at ${c.width} x ${c.height}, ratio ${c.ratio}: ${across} x ${down} device pixels ` +
          `per dot, expected ${c.expected}`,
      );
  }
  await page.close();
  console.log("ok: the canvas takes the largest whole scale of device pixels that fits");
}

// Both preview groups: cell 41,4 black on light grey, cell 48,4 light grey on black (1-based).
function previewShows(pixels, rows) {
  const left = cellDots(pixels, 40, 3, kBlack);
  const right = cellDots(pixels, 47, 3, kLightGrey);
  return (
    rows.every((bits, line) => left[line] === bits && right[line] === bits) &&
    same(pixel(pixels, 40 * kCellWidth + 8, 3 * kCellHeight), kLightGrey)
  );
}

// The edit grid's pixel (1-based) in text cells (0-based): two cells wide, from column 1, row 2.
const kGridLeftColumn = 1;
const kGridTopRow = 2;

// The page's point (CSS pixels) at the middle of a text cell of the canvas.
async function cellPoint(page, column, row) {
  const box = await page.$eval("#screen", (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return {
    x: box.left + ((column + 0.5) * kCellWidth * box.width) / kWidth,
    y: box.top + ((row + 0.5) * kCellHeight * box.height) / 400,
  };
}

const pixelPoint = (page, column, row) =>
  cellPoint(page, kGridLeftColumn + (column - 1) * 2, kGridTopRow + row - 1);

function activeCodeShown(pixels) {
  for (let row = 0; row < 25; row++) {
    const match = /Active char: +([0-9A-F]{2}) h +(\d{3}) d/.exec(rowText(pixels, row));
    if (match) return Number(match[2]);
  }
  return null;
}

async function checkMouse(page) {
  const click = await pixelPoint(page, 3, 2);
  await page.mouse.click(click.x, click.y);
  const clicked = new Array(16).fill(0);
  clicked[1] = 0x20;
  await waitForScreen(page, "the pixel flipped by a click", (p) => previewShows(p, clicked));
  const from = await pixelPoint(page, 1, 5);
  const to = await pixelPoint(page, 8, 5);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  const painted = [...clicked];
  painted[4] = 0xff;
  await waitForScreen(page, "the row painted by a drag", (p) => previewShows(p, painted));
  const grid = await pixelPoint(page, 4, 8);
  await page.mouse.move(grid.x, grid.y);
  await page.mouse.wheel({ deltaY: -100 });
  await waitForScreen(page, "code 2 after the wheel up", (p) => activeCodeShown(p) === 2);
  await page.mouse.wheel({ deltaY: 100 });
  await waitForScreen(page, "code 1 after the wheel down", (p) => activeCodeShown(p) === 1);
  await press(page, "F5");
  await waitForScreen(page, "an empty glyph after F5", (p) =>
    previewShows(p, new Array(16).fill(0)),
  );
  console.log(
    "ok: the mouse: a click flips a pixel, a drag paints a row, the wheel steps the code",
  );
}

// The comment prompt is there, preselected: black on light grey at cell 45,18 (1-based).
const promptShows = (pixels) => same(pixel(pixels, 44 * kCellWidth, 17 * kCellHeight), kLightGrey);

// Clicks the button and reads back the file named that it downloads (into a fresh folder).
async function downloadFrom(page, selector, name) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "runeloom-download-"));
  const session = await page.browser().target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  await page.click(selector);
  const file = path.join(folder, name);
  const deadline = Date.now() + kWaitMs;
  while (!fs.existsSync(file)) {
    if (Date.now() > deadline) fail(`timed out waiting for the downloaded ${name}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await new Promise((resolve) => setTimeout(resolve, 200)); // the download's last bytes
  const bytes = fs.readFileSync(file);
  fs.rmSync(folder, { recursive: true, force: true });
  return bytes;
}

// --- the fonts built from brelv.out -------------------------------------------------------------

const kPsf2Header = [
  0x72, 0xb5, 0x4a, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0,
  8, 0, 0, 0,
];
const kChartScale = 2;
const kChartCellsAcross = 18; // the codes' 16 and a ruler on each side
const kChartWidth = kChartCellsAcross * kCellWidth * kChartScale;
const kChangedInk = vgaRgb("white");
const kChangedPaper = vgaRgb("blue");

// The pixels of a PNG as RGB bytes, decoded by ImageMagick.
function decodePng(file) {
  return execFileSync("convert", [file, "-depth", "8", "rgb:-"], { maxBuffer: 1 << 24 });
}

// The dots of a code's cell in the chart, drawn as ink on paper.
function checkChartCell(rgb, code, rows, ink, paper) {
  const cellX = 1 + (code % 16),
    cellY = 1 + Math.floor(code / 16);
  for (let y = 0; y < kCellHeight; y++)
    for (let x = 0; x < kCellWidth; x++) {
      const at =
        ((cellY * kCellHeight + y) * kChartScale * kChartWidth +
          (cellX * kCellWidth + x) * kChartScale) *
        3;
      const expected = x < 8 && (rows[y] >> (7 - x)) & 1 ? ink : paper;
      if (!same([...rgb.subarray(at, at + 3)], expected))
        fail(`the chart's cell for code ${code} differs at dot ${x}, ${y}`);
    }
}

// Each build button's file read back, and compared with runeloom-font's of the same records.
async function checkBuilds(page, log, changes, work) {
  const logFile = path.join(work, "brelv.out");
  fs.writeFileSync(logFile, log, "latin1");
  // runeloom-font's file of the same name (the C array's name comes from it), in its own folder.
  const nativeFolder = fs.mkdtempSync(path.join(work, "native-"));
  const native = (name) => {
    execFileSync(fontToolPath, ["-q", "-o", path.join(nativeFolder, name), logFile]);
    return fs.readFileSync(path.join(nativeFolder, name));
  };
  const glyphs = Buffer.from(font);
  for (const { code, rows } of changes) glyphs.set(rows, code * 16);

  const psf = await downloadFrom(page, "[data-build=psf]", "brelv.psf");
  if (!psf.subarray(0, 32).equals(Buffer.from(kPsf2Header))) fail("the PSF's header is wrong");
  if (!psf.subarray(32, 32 + 4096).equals(glyphs)) fail("the PSF's glyphs are wrong");
  if (!psf.equals(native("brelv.psf"))) fail("the PSF differs from runeloom-font's");

  const bdf = (await downloadFrom(page, "[data-build=bdf]", "brelv.bdf")).toString("latin1");
  for (const { code, unicode, rows } of changes) {
    const hex = (n) => n.toString(16).toUpperCase().padStart(2, "0");
    const character = `\nENCODING ${unicode}\n`;
    const bitmap = `BITMAP\n${rows.map((row) => hex(row) + "\n").join("")}ENDCHAR\n`;
    const at = bdf.indexOf(character);
    if (at < 0 || bdf.indexOf(bitmap, at) !== bdf.indexOf("BITMAP", at))
      fail(`the BDF lacks code ${code}'s ENCODING or BITMAP lines`);
  }
  if (bdf !== native("brelv.bdf").toString("latin1")) fail("the BDF differs from runeloom-font's");

  for (const name of ["brelv.otb", "brelv.ttf"]) {
    const built = await downloadFrom(page, `[data-build=${name.slice(-3)}]`, name);
    if (!built.equals(native(name)))
      fail(`the ${name.slice(-3).toUpperCase()} differs from runeloom-font's`);
    if (name.endsWith(".ttf") && !built.equals(await sampleFontBytes(page)))
      fail("the sample line is not drawn in the TTF built from brelv.out");
  }

  const header = await downloadFrom(page, "[data-build=c]", "brelv.h");
  fs.writeFileSync(path.join(work, "brelv.h"), header);
  const { code, rows } = changes[0];
  fs.writeFileSync(
    path.join(work, "use.c"),
    `#include "brelv.h"\n` +
      `static const unsigned char expected[16] = {${rows.join(", ")}};\n` +
      `int main(void) {\n  for (int i = 0; i < 16; ++i)\n` +
      `    if (brelv[${code}][i] != expected[i]) return 1;\n` +
      `  return sizeof brelv == 4096 ? 0 : 2;\n}\n`,
  );
  execFileSync("cc", [
    "-std=c99",
    "-Wall",
    "-Wextra",
    "-Werror",
    "-o",
    path.join(work, "use"),
    path.join(work, "use.c"),
  ]);
  try {
    execFileSync(path.join(work, "use"));
  } catch (error) {
    fail(`the C header's array is wrong (exit code ${error.status})`);
  }
  if (!header.equals(native("brelv.h"))) fail("the C header differs from runeloom-font's");

  const png = await downloadFrom(page, "[data-build=png]", "brelv.png");
  fs.writeFileSync(path.join(work, "brelv.png"), png);
  const chart = decodePng(path.join(work, "brelv.png"));
  checkChartCell(chart, code, rows, kChangedInk, kChangedPaper);
  checkChartCell(chart, 65, kLetterA, kLightGrey, kBlack);
  native("brelv.png");
  if (!chart.equals(decodePng(path.join(nativeFolder, "brelv.png"))))
    fail("the PNG chart's pixels differ from runeloom-font's");
  const summary = await page.$eval("#build-status", (element) => element.textContent);
  console.log(
    `ok: PSF, BDF, OTB, TTF, C header and PNG chart built from brelv.out, read back, equal to ` +
      `runeloom-font's ("${summary}")`,
  );
}

// Chooses the file with the font chooser and waits for the program's new start, the font's
// status beginning with the given text.
async function chooseFont(page, file, what, status) {
  await (await page.$("#font")).uploadFile(file);
  await waitFor(
    page,
    what,
    (status) =>
      window.runeloom.running &&
      window.runeloom.runFrames > 0 &&
      document.getElementById("font-status").textContent.startsWith(status),
    status,
  );
}

// Saves "{*COMMENT}" with F2 and Enter in the page; resolves once it is typed.
async function saveWithComment(page, comment) {
  await page.focus("#screen");
  await press(page, "F2");
  await waitForScreen(page, "the comment prompt", promptShows);
  await page.keyboard.type(comment);
  await press(page, "Enter");
}

// The page holds glyph 1 with the given rows and brelv.out with the text before. A second tab
// opens and each tab saves a record, the second one at once after the first: both records are
// in brelv.out, seen by both tabs and after a reload.
async function checkTwoTabs(page, browser, url, before, rows) {
  const first = `{QXR 001, ${rows.join(", ")}}{*first tab}\r\n`;
  const second = `{QXR 001, ${new Array(16).fill(0).join(", ")}}{*second tab}\r\n`;
  const other = await browser.newPage();
  try {
    await other.setViewport({ width: 1160, height: 560 });
    await other.goto(url);
    await waitUntilRunning(other);
    const seen = await other.evaluate(() => window.runeloom.logText);
    if (seen !== before) fail(`a second tab sees brelv.out as ${JSON.stringify(seen)}`);
    await saveWithComment(page, "first tab");
    await saveWithComment(other, "second tab");
    const both = before + first + second;
    const settled = (text) => window.runeloom.logText === text && !window.runeloom.syncPending;
    await waitFor(other, "both records in the second tab's view", settled, both);
    await waitFor(page, "both records in the first tab's view", settled, both);
    await other.reload();
    await waitUntilRunning(other);
    const kept = await other.evaluate(() => window.runeloom.logText);
    if (kept !== both) fail(`after a reload brelv.out holds ${JSON.stringify(kept)}`);
    console.log(
      "ok: two tabs share brelv.out: a save in each lands, seen by both and after a reload",
    );
  } finally {
    await other.close();
  }
  // Where the browser offers no Web Locks (plain HTTP from another host), saves still work.
  const unlocked = await browser.newPage();
  try {
    await unlocked.evaluateOnNewDocument(() => {
      delete Navigator.prototype.locks;
    });
    await unlocked.goto(url);
    await waitUntilRunning(unlocked);
    if (await unlocked.evaluate(() => "locks" in navigator))
      fail("Web Locks could not be taken away");
    await saveWithComment(unlocked, "no locks");
    const third = `{QXR 001, ${new Array(16).fill(0).join(", ")}}{*no locks}\r\n`;
    await waitFor(
      unlocked,
      "the record saved without Web Locks",
      (text) => window.runeloom.logText === text && !window.runeloom.syncPending,
      before + first + second + third,
    );
    console.log("ok: without Web Locks a save still lands");
  } finally {
    await unlocked.close();
  }
}

async function main() {
  const { server, url } = await serve(path.resolve(siteFolder));
  const chromium = await launch();
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "runeloom-downloads-"));
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 1160, height: 560 });
    const problems = [];
    page.on("pageerror", (error) => problems.push(String(error)));
    page.on("console", (message) => {
      if (message.type() === "error") problems.push(message.text());
    });
    page.on("response", (response) => {
      if (response.status() >= 400) problems.push(`${response.url()}: ${response.status()}`);
    });

    // 1. the first frame, the scale
    await checkScales(chromium.browser, url);
    await keepFirstFrame(page);
    await page.goto(url);
    await waitUntilRunning(page);
    await checkFirstFrame(page);
    const title = await page.title();
    if (title !== "Brelvo v1.1: Runeloom") fail(`the page's title is ${JSON.stringify(title)}`);
    await page.focus("#screen");

    // 2. active code 1 + 60 + 4 = 65, F3: the letter A in the preview cells
    for (let i = 0; i < 6; i++) await press(page, "Equal", "Shift");
    for (let i = 0; i < 4; i++) await press(page, "Equal");
    await press(page, "F3");
    await waitForScreen(page, "the letter A in the preview cells", (p) =>
      previewShows(p, kLetterA),
    );
    console.log("ok: stepping to 65 and F3 show the letter A in the preview cells");

    // 3. Space, F2, a comment, Enter: the record in brelv.out
    await press(page, "Space");
    await press(page, "F2");
    await waitForScreen(page, "the comment prompt", promptShows);
    await page.keyboard.type("Hi A");
    const syncsBefore = await page.evaluate(() => window.runeloom.syncs);
    await press(page, "Enter");
    const rows = [128, ...kLetterA.slice(1)];
    const record = `{QXR 065, ${rows.join(", ")}}{*Hi A}\r\n`;
    await waitFor(
      page,
      "the record in the page's view of brelv.out",
      (expected, before) =>
        window.runeloom.logText === expected &&
        !window.runeloom.syncPending &&
        window.runeloom.syncs > before,
      record,
      syncsBefore,
    );
    const shown = await page.$eval("#log", (element) => element.textContent);
    if (shown !== record) fail(`the page shows ${JSON.stringify(shown)}`);
    const downloaded = (await downloadFrom(page, "#download", "brelv.out")).toString("latin1");
    if (downloaded !== record)
      fail(`the download holds ${JSON.stringify(downloaded)}, expected ${JSON.stringify(record)}`);
    console.log(
      "ok: Space, F2, comment and Enter save the record; the page shows it; Download gives it",
    );
    await waitForScreen(page, "the preview of the edited glyph", (p) => previewShows(p, rows));
    if (screenshotPath) {
      await page.screenshot({ path: screenshotPath });
      console.log(`ok: screenshot in ${screenshotPath}`);
    }

    // The record stays after a reload.
    await page.reload();
    await waitUntilRunning(page);
    const afterReload = await page.evaluate(() => window.runeloom.logText);
    if (afterReload !== record)
      fail(`after a reload brelv.out holds ${JSON.stringify(afterReload)}`);
    console.log("ok: brelv.out is kept across a reload");

    // 4. F5 clears the glyph and the page stays.
    await page.focus("#screen");
    await page.evaluate(() => {
      window.runeloomMarker = "still here";
    });
    await press(page, "F3"); // the glyph of the active code, 1 again after the reload
    await press(page, "Space");
    await press(page, "F5");
    await waitForScreen(page, "an empty glyph after F5", (p) =>
      previewShows(p, new Array(16).fill(0)),
    );
    const marker = await page.evaluate(() => window.runeloomMarker);
    if (marker !== "still here") fail("F5 reloaded the page");
    console.log("ok: F5 clears the glyph and does not reload the page");
    await checkMouse(page);

    // 5. Clear, then Upload and continue.
    page.once("dialog", (dialog) => dialog.accept());
    await page.click("#clear");
    await waitFor(
      page,
      "an empty brelv.out after Clear",
      () => window.runeloom.logText === "" && !window.runeloom.syncPending,
    );
    await page.click("[data-build=psf]");
    await waitFor(
      page,
      "the build's refusal without brelv.out",
      () =>
        document.getElementById("build-status").textContent === "brelv.out holds no records yet" &&
        window.runeloom.builds === 0,
    );
    await typeSample(page, "\u263AB");
    const earlier = "{QXR 066, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}{*kept}\r\n";
    const ramp = Array.from({ length: 16 }, (_, line) => line + 1);
    const uploadPath = path.join(downloads, "upload.out");
    fs.writeFileSync(uploadPath, earlier, "latin1");
    await (await page.$("#upload")).uploadFile(uploadPath);
    await waitFor(
      page,
      "the uploaded brelv.out",
      (text) => window.runeloom.logText === text,
      earlier,
    );
    await waitForSample(page, [[...font.subarray(16, 32)], ramp], "the uploaded B", fail);
    await page.focus("#screen");
    await press(page, "F2");
    await waitForScreen(page, "the comment prompt", promptShows);
    await press(page, "Enter");
    const continued = earlier + `{QXR 001, ${new Array(16).fill(0).join(", ")}}{*Char #1}\r\n`;
    await waitFor(
      page,
      "the new record after the uploaded ones",
      (text) => window.runeloom.logText === text && !window.runeloom.syncPending,
      continued,
    );
    await waitForSample(page, [new Array(16).fill(0), ramp], "the saved, empty \u263A", fail);
    console.log(
      "ok: Clear empties brelv.out (nothing to build then); an uploaded brelv.out is continued; " +
        "the sample line shows each change in the browser's own drawing of the TTF",
    );

    // 6. The build buttons: code 66 ("B") has the rows 1..16, code 1 (U+263A) none.
    await checkBuilds(
      page,
      continued,
      [
        { code: 66, unicode: 0x42, rows: ramp },
        { code: 1, unicode: 0x263a, rows: new Array(16).fill(0) },
      ],
      downloads,
    );

    // 7. A raw font: glyph 1 has the rows 1..16.
    const fontBytes = Buffer.alloc(4096);
    for (let line = 0; line < 16; line++) fontBytes[16 + line] = line + 1;
    const fontFile = path.join(downloads, "ones.raw");
    fs.writeFileSync(fontFile, fontBytes);
    await chooseFont(page, fontFile, "the program's new start with the font", "In use: ones.raw");
    await page.focus("#screen");
    await press(page, "F3");
    const fontRows = Array.from({ length: 16 }, (_, line) => line + 1);
    await waitForScreen(page, "glyph 1 of the chosen font", (p) => previewShows(p, fontRows));
    // The same glyph from a gzip-compressed font (the page undoes it) and from a GNU Unifont .hex
    // font, where code 1 is U+263A.
    const hexRows = fontRows.map((row) => row.toString(16).padStart(2, "0").toUpperCase()).join("");
    for (const [name, bytes] of [
      ["ones.raw.gz", zlib.gzipSync(fontBytes)],
      ["ones.hex", Buffer.from(`0041:${"00".repeat(16)}\n263A:${hexRows}\n`)],
    ]) {
      fs.writeFileSync(path.join(downloads, name), bytes);
      await chooseFont(
        page,
        path.join(downloads, name),
        `the new start with ${name}`,
        `In use: ${name}`,
      );
      await page.focus("#screen");
      await press(page, "F3");
      await waitForScreen(page, `glyph 1 of ${name}`, (p) => previewShows(p, fontRows));
    }
    const hexStatus = await page.$eval("#font-status", (element) => element.textContent);
    if (!hexStatus.includes("ones.hex: the font lacks 253 of the 256 codes"))
      fail(`the codes the .hex font lacks are not counted: "${hexStatus}"`);
    // A records file, over the standard font: glyph 1 has the rows 16..1; line 2 is malformed.
    const recordRows = [...fontRows].reverse();
    const recordsFile = path.join(downloads, "glyphs.out");
    fs.writeFileSync(recordsFile, `{QXR 001, ${recordRows.join(", ")}}{*down}\r\n{QXR 002, 1}\r\n`);
    await chooseFont(
      page,
      recordsFile,
      "the program's new start with the records",
      "In use: glyphs.out",
    );
    const recordsStatus = await page.$eval("#font-status", (element) => element.textContent);
    if (!recordsStatus.includes("glyphs.out:2:"))
      fail(`the malformed record is not named: "${recordsStatus}"`);
    await page.focus("#screen");
    await press(page, "F3");
    await waitForScreen(page, "glyph 1 of the records", (p) => previewShows(p, recordRows));
    await press(page, "Equal"); // code 2: the standard font's, not the raw font's empty one
    await press(page, "F3");
    await waitForScreen(page, "glyph 2 of the standard font", (p) =>
      previewShows(p, [...font.subarray(32, 48)]),
    );
    const notAFont = path.join(downloads, "short.raw");
    fs.writeFileSync(notAFont, "abc");
    await chooseFont(page, notAFont, "the refusal of a file that is no font", "short.raw");
    await page.focus("#screen");
    await press(page, "F3");
    await waitForScreen(page, "glyph 1 of the kept font", (p) => previewShows(p, recordRows));
    const refusal = await page.$eval("#font-status", (element) => element.textContent);
    await page.click("#standard-font");
    await waitFor(
      page,
      "the new start with the standard font",
      () =>
        window.runeloom.running &&
        window.runeloom.runFrames > 0 &&
        document.getElementById("font-status").textContent === "In use: the standard font.",
    );
    await page.focus("#screen");
    await press(page, "F3");
    await waitForScreen(page, "glyph 1 of the standard font", (p) =>
      previewShows(p, [...font.subarray(16, 32)]),
    );
    console.log(
      `ok: a chosen font or records file restarts the program with it; one that is no font is refused ` +
        `("${refusal}"); the standard font comes back`,
    );

    await checkTwoTabs(page, chromium.browser, url, continued, [...font.subarray(16, 32)]);

    // 9. Esc: the sign-off and the start button; Ctrl+C after a new start.
    await press(page, "Escape");
    await waitFor(page, "the program's end", () => window.runeloom.exitCode === 0);
    const ended = await frame(page);
    let signOff = false;
    for (let row = 0; row < 25; row++) signOff ||= rowText(ended, row) === "Brelvo v1.1";
    if (!signOff) fail('the screen after Esc shows no line "Brelvo v1.1"');
    if (await page.$eval("#ended", (element) => element.hidden))
      fail("no start button after the end");
    await page.click("#start-again");
    await waitUntilRunning(page);
    await page.focus("#screen");
    await waitFor(page, "a new frame after the new start", () => window.runeloom.runFrames > 0);
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyC");
    await page.keyboard.up("Control");
    await waitFor(page, "the end by Ctrl+C", () => window.runeloom.exitCode === 255);
    console.log("ok: Esc shows the sign-off and the start button; Ctrl+C ends with 255");

    if (problems.length) fail(`the page reported errors: ${problems.join("; ")}`);
  } finally {
    await close(chromium);
    server.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}

main().catch((error) => fail(error && error.stack ? error.stack : String(error)));
