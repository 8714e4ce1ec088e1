// The web page's sample line read off the screen: the text typed into it drawn with the glyphs
// of the TrueType font built from brelv.out, every dot, at 16 pixels (the input) and at 32.
"use strict";

const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const kWaitMs = 60000; // generous: CI machines may be loaded
const kLines = [
  { selector: "#sample-text", scale: 1 },
  { selector: "#sample-double", scale: 2 },
];

// An element's pixels as ink (true) or paper, from a screenshot decoded by ImageMagick.
async function elementInk(page, selector) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "runeloom-sample-")), "line.png");
  await (await page.$(selector)).screenshot({ path: file });
  const [width, height] = execFileSync("convert", [file, "-format", "%w %h", "info:"])
    .toString()
    .split(" ")
    .map(Number);
  const grey = execFileSync("convert", [file, "-colorspace", "gray", "-depth", "8", "gray:-"]);
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  return { width, height, ink: (x, y) => grey[y * width + x] >= 128 };
}

// Whether the glyphs (16 rows each, bit 7 leftmost) stand side by side somewhere in the
// pixels, each dot scale pixels square, nothing blurred: ink exactly where a bit is set.
function showsGlyphs({ width, height, ink }, glyphs, scale) {
  const across = glyphs.length * 8 * scale,
    down = 16 * scale;
  for (let top = 0; top + down <= height; top++) {
    for (let left = 0; left + across <= width; left++) {
      let same = true;
      for (let y = 0; y < down && same; y++) {
        for (let x = 0; x < across && same; x++) {
          const rows = glyphs[Math.floor(x / (8 * scale))];
          const bit = (rows[Math.floor(y / scale)] >> (7 - (Math.floor(x / scale) % 8))) & 1;
          same = ink(left + x, top + y) === (bit === 1);
        }
      }
      if (same) return true;
    }
  }
  return false;
}

// Types text into the sample line as a user does, replacing what is there.
async function typeSample(page, text) {
  await page.click("#sample-text", { clickCount: 3 });
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
  await page.keyboard.type(text);
}

// Waits until both sample lines show the glyphs; fails with what after the wait.
async function waitForSample(page, glyphs, what, fail) {
  const deadline = Date.now() + kWaitMs;
  for (;;) {
    let all = true;
    for (const { selector, scale } of kLines)
      all &&= showsGlyphs(await elementInk(page, selector), glyphs, scale);
    if (all) return;
    if (Date.now() > deadline) fail(`timed out waiting for the sample line to show ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The font the sample line is drawn in, as the page holds it.
async function sampleFontBytes(page) {
  return Buffer.from(await page.evaluate(() => Array.from(window.runeloom.sample.bytes || [])));
}

module.exports = { typeSample, waitForSample, sampleFontBytes };
