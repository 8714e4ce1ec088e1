// Shortens the program's script for the page, run on node at build time: Debian's terser
// (node-terser) renames each function's local names, which takes the script from 106 KB to
// 83 KB. The browser compiles the script cold as the page opens, and reads less: in marks, the
// script's compiling and its run up to the program's start took 1.5 to 2 ms less. Nothing else
// is changed (no compression): the names the page, the program and the tests use (Module, FS,
// window.runeloom and every property) are global or properties, which terser leaves as they
// are.
// Usage: NODE_PATH=/usr/share/nodejs node minify_script.js INPUT OUTPUT
"use strict";

const fs = require("fs");

function fail(message) {
  console.error("minify_script.js: " + message);
  process.exit(1);
}

async function main() {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) fail("usage: node minify_script.js INPUT OUTPUT");
  let terser;
  try {
    terser = require("terser");
  } catch (error) {
    fail("terser is missing: scripts/ensure-packages.sh web installs it (node-terser)");
  }
  const result = await terser.minify(fs.readFileSync(input, "utf8"), {
    compress: false,
    mangle: true,
    format: { comments: false },
  });
  // Written whole or not at all.
  const partial = output + ".partial";
  fs.writeFileSync(partial, result.code);
  fs.renameSync(partial, output);
}

main().catch((error) => fail(error && error.stack ? error.stack : String(error)));
