// The build step that makes the web page one file (src/web/inline_page.js): what it puts in
// where the template names it, and the pages it refuses to write, leaving no file behind.
// Usage: node inline_page.test.js   (exits 77 when node's child_process cannot run node)
"use strict";

const assert = require("assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { spawnSync } = require("child_process");

const kScript = path.join(__dirname, "../../src/web/inline_page.js");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "runeloom-inline-page-"));

function file(name, contents) {
  const full = path.join(work, name);
  fs.writeFileSync(full, contents);
  return full;
}

// Runs the step on a template; resolves to its exit status, its message and the page written.
function inline(template, ...settings) {
  const output = path.join(work, "page.html");
  fs.rmSync(output, { force: true });
  const run = spawnSync(
    process.execPath,
    [kScript, file("template.html", template), output, ...settings],
    {
      encoding: "utf8",
    },
  );
  if (run.error) {
    console.log(`skipped: cannot run node from node (${run.error.message})`);
    process.exit(77);
  }
  const page = fs.existsSync(output) ? fs.readFileSync(output, "utf8") : null;
  assert.ok(!fs.existsSync(output + ".partial"), "a half-written page was left behind");
  return { status: run.status, message: run.stderr, page };
}

const script = file("script.js", "let a = 1;\n");
const programBytes = Buffer.alloc(4096, 0x61); // packs to far fewer bytes
programBytes.set([0, 0x61, 0x73, 0x6d, 0xff]);
const program = file("program.wasm", programBytes);

const written = inline(
  "<title>@T@</title><script>@S@</script><script type=text/plain>@P@</script>",
  "T=Tom & Co",
  `S=@${script}`,
  `P=%${program}`,
);
assert.strictEqual(written.status, 0, written.message);
const [, packed] =
  written.page.match(
    /^<title>Tom & Co<\/title><script>let a = 1;\n<\/script><script type=text\/plain>([A-Za-z0-9+/=]+)<\/script>$/,
  ) || [];
assert.ok(packed, `not the page expected: ${written.page.slice(0, 200)}`);
// The program goes in packed with raw DEFLATE, which the page's DecompressionStream unpacks.
assert.ok(packed.length < programBytes.length / 4, `${packed.length} characters: not packed`);
assert.deepStrictEqual(zlib.inflateRawSync(Buffer.from(packed, "base64")), programBytes);

// Each refused page: the step fails, says why, and writes nothing.
const kRefused = [
  {
    what: "a name that is not given",
    template: "<p>@MISSING@</p>",
    settings: [],
    says: /names @MISSING@, which is not given/,
  },
  {
    what: "a script that would end its element",
    template: "<script>@S@</script>",
    settings: [`S=@${file("ends.js", 'let s = "</script>";')}`],
    says: /holds "<\/script"/,
  },
  {
    what: "a character beyond ASCII in the template",
    template: "<p>one</p>\n<button>Clear\u2026</button>",
    settings: [],
    says: /line 2 .* holds U\+2026, not ASCII/,
  },
  {
    what: "a character beyond ASCII in a script put in",
    template: "<script>@S@</script>",
    settings: [`S=@${file("wide.js", 'let times = "\u00d7";')}`],
    says: /line 1 .* holds U\+00d7, not ASCII/,
  },
];
for (const { what, template, settings, says } of kRefused) {
  const refused = inline(template, ...settings);
  assert.notStrictEqual(refused.status, 0, `${what}: the page was written`);
  assert.match(refused.message, says, `${what}: ${refused.message}`);
  assert.strictEqual(refused.page, null, `${what}: a page was left behind`);
}

fs.rmSync(work, { recursive: true, force: true });
console.log(`ok: inline_page.js puts the values in, and refuses ${kRefused.length} bad pages`);
