// The VGA text palette's colours for the web test, read from the program's one table
// (src/pc/text_palette.h), so that the test compares pixels with what the program draws.
"use strict";

const fs = require("fs");
const path = require("path");

const kTable = path.join(__dirname, "..", "..", "src", "pc", "text_palette.h");

// The colour named as in that table ("light grey", "blue", ...) as [red, green, blue].
function vgaRgb(name) {
  for (const line of fs.readFileSync(kTable, "utf8").split("\n")) {
    const match = /\/\*\s*\d+ ([a-z ]+?)\s*\*\/ \{0x(..), 0x(..), 0x(..)\}/.exec(line);
    if (match && match[1] === name) return match.slice(2).map((hex) => parseInt(hex, 16));
  }
  throw new Error(`${kTable}: no colour "${name}"`);
}

module.exports = { vgaRgb };
