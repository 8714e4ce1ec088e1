// Writes the web page as one file, run on node at build time: index.html with the style sheet,
// the program's script and the program itself (its WebAssembly, packed, in base64) put in where
// the page names them. One file is one request: in a freshly started browser every further file
// arrives late, and the program can only start compiling once its bytes are there.
// Usage: node inline_page.js TEMPLATE OUTPUT NAME=VALUE... NAME=@FILE... NAME=%FILE...
// Each @NAME@ of the template is replaced: by VALUE, by the text of FILE (@), or by FILE's bytes
// packed with raw DEFLATE (the page's DecompressionStream("deflate-raw") unpacks them), in
// base64 (%). A name the template uses but is not given, a text that would end its element
// early, or a page that is not all ASCII fails the build.
"use strict";

const fs = require("fs");
const zlib = require("zlib");

function fail(message) {
  console.error("inline_page.js: " + message);
  process.exit(1);
}

// A style sheet or script in the page ends at the first "</style" or "</script", and "<!--"
// in a script changes how the rest is read; neither may appear in a text put inside one.
const kEnds = ["</script", "</style", "<!--"];

function valueOf(argument) {
  const at = argument.indexOf("=");
  if (at <= 0) fail(`not NAME=VALUE: ${argument}`);
  const name = argument.slice(0, at);
  const value = argument.slice(at + 1);
  if (value.startsWith("%")) {
    const packed = zlib.deflateRawSync(fs.readFileSync(value.slice(1)), { level: 9 });
    return [name, packed.toString("base64")];
  }
  if (!value.startsWith("@")) return [name, value];
  const text = fs.readFileSync(value.slice(1), "utf8");
  const end = kEnds.find((end) => text.toLowerCase().includes(end));
  if (end) fail(`${value.slice(1)} holds "${end}", which would end its element in the page`);
  return [name, text];
}

// One character beyond ASCII anywhere makes Chromium hold the whole page, and every script in
// it, as two-byte text: decoding, reading and compiling the page's half megabyte then take
// about twice as long on a cold start. Write such characters as character references
// (&times;) in the page's text, and as escapes (\u00d7) in a script or style sheet.
function checkAscii(page, template) {
  const at = page.search(/[^\x00-\x7f]/);
  if (at < 0) return;
  const line = page.slice(0, at).split("\n").length;
  const character = page.codePointAt(at).toString(16).padStart(4, "0");
  fail(`line ${line} of the page made from ${template} holds U+${character}, not ASCII`);
}

function main() {
  const [template, output, ...settings] = process.argv.slice(2);
  if (!template || !output) fail("usage: node inline_page.js TEMPLATE OUTPUT NAME=VALUE...");
  const values = new Map(settings.map(valueOf));
  const page = fs.readFileSync(template, "utf8").replace(/@([A-Za-z_]+)@/g, (whole, name) => {
    if (!values.has(name)) fail(`${template} names @${name}@, which is not given`);
    return values.get(name);
  });
  checkAscii(page, template);
  // Written whole or not at all: a build stopped halfway leaves no half page behind.
  const partial = output + ".partial";
  fs.writeFileSync(partial, page);
  fs.renameSync(partial, output);
}

main();
