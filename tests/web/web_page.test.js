// The web page around the program, in headless Chromium:
//   1. brelv.out's view shows the file's bytes as code page 437: an uploaded brelv.out holding
//      82h shows "é"; Download gives the bytes back unchanged.
//   2. The layout: at 412 x 915 (a phone) the whole screen shows, scaled down to the width,
//      nothing wider than the window; at 800 x 600 (and 800 x 480, what a window of 800 x 600
//      shows of the page) the page opens at its top, the heading in view. Screenshots go to
//      page-test/ beside the site folder.
//   3. A record survives the tab closing at once: round after round, F2 and Enter, the tab
//      gone as the save starts storing brelv.out (before the screen shows the record and before
//      the browser's storage commits it), and a new tab finds every record in brelv.out.
//   4. A browser that cannot unpack the program (no DecompressionStream) is told so on the
//      page, which shows its text and controls rather than a blank screen; one without
//      Uint8Array.fromBase64 decodes the program another way and starts it, and so does one
//      that refuses to compile a large module on its main thread.
//   5. The program's files are set up only after its first frame: at that frame they are not
//      there yet, nor does the page listen to its other tabs; yet F2 typed then still saves
//      once they are, and another tab's store announced then breaks nothing, even without Web
//      Locks (which would hold a reading back until the lock is granted). Where they cannot be
//      set up, the page says so and shows its text and controls.
// Usage: node web_page.test.js SITE_FOLDER REFERENCE.rgba STANDARD_FONT.psf RUNELOOM_FONT
//        [SCREENSHOT.png] (as web_editor.test.js; the screenshots go beside the site folder)
"use strict";

const fs = require("fs");
const path = require("path");
const { serve, launch, close } = require("./browser");

const [siteFolder] = process.argv.slice(2);
const kWaitMs = 60000; // generous: CI machines may be loaded
const kCloseRounds = 5;
const kCellWidth = 9;
const kCellHeight = 16;
const kScreenWidth = 720;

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

async function open(browser, url, viewport = { width: 1160, height: 560 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  // The page keeps its first frame only when asked before it loads.
  await page.evaluateOnNewDocument(() => {
    window.runeloomTestHooks = true;
  });
  await page.goto(url);
  await waitFor(
    page,
    "the program's first frame",
    () =>
      window.runeloom &&
      window.runeloom.running &&
      window.runeloom.ready &&
      window.runeloom.firstFrame !== null,
  );
  return page;
}

// The comment prompt is there, preselected: black on light grey at cell 45,18 (1-based).
async function waitForPrompt(page) {
  await waitFor(
    page,
    "the comment prompt",
    (x, y) => {
      const canvas = document.getElementById("screen");
      const data = canvas.getContext("2d").getImageData(x, y, 1, 1).data;
      return data[0] === 0xaa && data[1] === 0xaa && data[2] === 0xaa;
    },
    44 * kCellWidth,
    17 * kCellHeight,
  );
}

// --- 1. code page 437 in the view -------------------------------------------------------------

async function checkCodePage(browser, url, work) {
  const record = Buffer.from(
    "{QXR 130, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*\x82 \xe1}\r\n",
    "latin1",
  );
  const file = path.join(work, "upload.out");
  fs.writeFileSync(file, record);
  const page = await open(browser, url);
  await (await page.$("#upload")).uploadFile(file);
  const expected = "{QXR 130, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*é ß}\r\n";
  await waitFor(
    page,
    "the uploaded record in the view",
    (text) => document.getElementById("log").textContent === text,
    expected,
  );
  const folder = fs.mkdtempSync(path.join(work, "download-"));
  const session = await page.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  await page.click("#download");
  const downloaded = path.join(folder, "brelv.out");
  const deadline = Date.now() + kWaitMs;
  while (!fs.existsSync(downloaded) || fs.statSync(downloaded).size < record.length) {
    if (Date.now() > deadline) fail("timed out waiting for the downloaded brelv.out");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (!fs.readFileSync(downloaded).equals(record))
    fail("the download differs from the uploaded bytes");
  // Left empty for the next steps.
  page.once("dialog", (dialog) => dialog.accept());
  await page.click("#clear");
  await waitFor(
    page,
    "an empty brelv.out",
    () => window.runeloom.logText === "" && !window.runeloom.syncPending,
  );
  await page.close();
  console.log(
    'ok: brelv.out\'s view shows 82h as "é" (code page 437); Download gives the bytes unchanged',
  );
}

// --- 2. the layout ------------------------------------------------------------------------------

// Where the screen and the heading are, and how wide the page is.
function layout(page) {
  return page.evaluate(() => {
    const rect = (element) => {
      const box = element.getBoundingClientRect();
      return {
        left: box.left,
        top: box.top,
        right: box.right,
        bottom: box.bottom,
        width: box.width,
      };
    };
    return {
      canvas: rect(document.getElementById("screen")),
      heading: rect(document.querySelector("h1")),
      innerWidth: window.innerWidth,
      innerHeight: window.innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      clientWidth: document.documentElement.clientWidth,
      scrollY: window.scrollY,
    };
  });
}

async function checkLayout(browser, url, work) {
  // A phone: the screen scaled down to the width there is, whole and nothing cut off.
  for (const ratio of [1, 2.625]) {
    const page = await open(browser, url, {
      width: 412,
      height: 915,
      deviceScaleFactor: ratio,
      isMobile: true,
    });
    const seen = await layout(page);
    const shot = path.join(work, `phone-${ratio}.png`);
    await page.screenshot({ path: shot });
    if (seen.scrollWidth > seen.clientWidth)
      fail(`at 412 x 915 (ratio ${ratio}) the page is ${seen.scrollWidth} px wide`);
    if (seen.canvas.left < 0 || seen.canvas.right > seen.clientWidth)
      fail(
        `at 412 x 915 (ratio ${ratio}) the screen spans ${seen.canvas.left}..${seen.canvas.right} px`,
      );
    if (seen.canvas.width < seen.clientWidth / 2)
      fail(`at 412 x 915 (ratio ${ratio}) the screen is only ${seen.canvas.width} px wide`);
    // Whole device pixels per dot where at least one fits across.
    const perDot = (seen.canvas.width * ratio) / kScreenWidth;
    if (perDot >= 1 && Math.abs(perDot - Math.round(perDot)) * kScreenWidth >= 0.5)
      fail(`at 412 x 915 (ratio ${ratio}) ${perDot} device pixels per dot`);
    await page.close();
    console.log(
      `ok: at 412 x 915, ratio ${ratio}, the whole screen shows, ${seen.canvas.width} px wide (${shot})`,
    );
  }
  // A small window: the page opens at its top with the heading in view, also where the
  // browser's own bars leave less than the screen needs (an 800 x 600 window shows about
  // 800 x 480 of the page), so that focusing the screen would scroll it into view.
  for (const height of [600, 480]) {
    const page = await open(browser, url, { width: 800, height: height });
    const seen = await layout(page);
    const shot = path.join(work, `window-800x${height}.png`);
    await page.screenshot({ path: shot });
    if (seen.scrollY !== 0)
      fail(`at 800 x ${height} the page opens scrolled by ${seen.scrollY} px`);
    if (seen.heading.top < 0 || seen.heading.bottom > seen.innerHeight)
      fail(`at 800 x ${height} the heading is at ${seen.heading.top}..${seen.heading.bottom} px`);
    if (seen.scrollWidth > seen.clientWidth)
      fail(`at 800 x ${height} the page is ${seen.scrollWidth} px wide`);
    await page.close();
    console.log(`ok: at 800 x ${height} the page opens at its top, the heading in view (${shot})`);
  }
}

// --- 3. a tab closed right after Enter ----------------------------------------------------------

async function checkClosedTab(browser, url) {
  let expected = "";
  for (let round = 1; round <= kCloseRounds; round++) {
    const page = await open(browser, url);
    const before = await page.evaluate(() => window.runeloom.logText);
    if (before !== expected)
      fail(
        `round ${round}: brelv.out holds ${JSON.stringify(before)}, expected ${JSON.stringify(expected)}`,
      );
    await page.focus("#screen");
    await page.keyboard.press("F2");
    await waitForPrompt(page);
    const comment = `round ${round}`;
    await page.keyboard.type(comment);
    // The tab goes at the first moment brelv.out in memory holds the record, as the save
    // starts storing it (before the screen shows it): the storage's transaction is cut off
    // before it commits, and the tab stores nothing anywhere after that.
    await page.evaluate(() => {
      const size = () => {
        try {
          return FS.readFile("brelv.out").length;
        } catch (e) {
          return 0;
        }
      };
      const start = size();
      const transaction = IDBDatabase.prototype.transaction;
      const gone = () => {
        throw new DOMException("the tab is gone", "InvalidStateError");
      };
      IDBDatabase.prototype.transaction = function (names, mode) {
        const started = transaction.call(this, names, mode);
        if (mode === "readwrite" && size() > start && !window.runeloomGone) {
          window.runeloomGone = true;
          started.abort();
          IDBDatabase.prototype.transaction = gone;
          Storage.prototype.setItem = gone;
          Storage.prototype.removeItem = gone;
        }
        return started;
      };
    });
    await page.keyboard.press("Enter");
    await waitFor(page, "the record on its way to storage", () => window.runeloomGone === true);
    await page.close();
    expected += `{QXR 001, ${new Array(16).fill(0).join(", ")}}{*${comment}}\r\n`;
  }
  const page = await open(browser, url);
  const kept = await page.evaluate(() => window.runeloom.logText);
  if (kept !== expected)
    fail(`brelv.out holds ${JSON.stringify(kept)}, expected ${JSON.stringify(expected)}`);
  await page.close();
  console.log(`ok: ${kCloseRounds} tabs gone as their save started storing: every record kept`);
}

// A page opened in a browser that lacks what remove() deletes before the page loads.
async function openWithout(browser, url, remove) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(remove);
  await page.goto(url);
  return page;
}

// The page once its status line tells something (what): the text, whether its text and
// controls show, whether the program runs, whether brelv.out is read back.
async function statusShown(page, what) {
  await waitFor(page, what, () => document.getElementById("status").textContent !== "");
  return page.evaluate(() => ({
    status: document.getElementById("status").textContent,
    pageShown: !document.body.classList.contains("first-frame"),
    started: window.runeloom.running,
    ready: window.runeloom.ready,
  }));
}

// The program started and its first frame on screen.
async function waitForStart(page, what) {
  await waitFor(
    page,
    what,
    () => window.runeloom && window.runeloom.running && window.runeloom.firstFrameAt !== null,
  );
}

async function checkOlderBrowsers(browser, url) {
  const page = await openWithout(browser, url, () => {
    delete window.DecompressionStream;
  });
  const shown = await statusShown(page, "the message that the program cannot start");
  const expected = "The program cannot start: Error: this browser cannot unpack it";
  if (!shown.status.startsWith(expected)) fail(`the page says "${shown.status}"`);
  if (!shown.pageShown || shown.started) fail(`the page after the fault: ${JSON.stringify(shown)}`);
  await page.close();
  console.log(`ok: a browser that cannot unpack the program says so ("${shown.status}")`);

  const older = await openWithout(browser, url, () => {
    delete Uint8Array.fromBase64;
  });
  await waitForStart(older, "the first frame without Uint8Array.fromBase64");
  await older.close();
  console.log("ok: without Uint8Array.fromBase64 the program is decoded another way and starts");

  // As earlier Chromiums did: a module over 4 KB is not compiled on the main thread.
  const refusing = await openWithout(browser, url, () => {
    const Compiled = WebAssembly.Module;
    WebAssembly.Module = function (bytes) {
      if (bytes.byteLength > 4096)
        throw new RangeError("WebAssembly.Module is disallowed on the main thread over 4 KB");
      return new Compiled(bytes);
    };
    WebAssembly.Module.prototype = Compiled.prototype;
  });
  await waitForStart(refusing, "the first frame without compiling on the main thread");
  await refusing.close();
  console.log("ok: a browser that will not compile on its main thread starts the program too");
}

// --- 5. before the files are set up -----------------------------------------------------------

async function checkBeforeFiles(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  // What the page and its program warn of; Chromium's advice on this test's own reading of
  // the canvas (waitForPrompt) aside.
  page.on("console", (message) => {
    const text = message.text();
    if (["error", "warn"].includes(message.type()) && !text.startsWith("Canvas2D:"))
      errors.push(text);
  });
  // As the first frame is asked for (the program has drawn and waits), F2 is typed and another
  // tab announces a store of brelv.out.
  await page.evaluateOnNewDocument(() => {
    delete Navigator.prototype.locks;
    window.addEventListener("unhandledrejection", (event) => {
      window.runeloomRejected = String(event.reason);
    });
    const kChannel = "runeloom brelv.out";
    const Channel = window.BroadcastChannel;
    let pageListens = false;
    window.BroadcastChannel = function (name) {
      if (name === kChannel) pageListens = true;
      return new Channel(name);
    };
    window.BroadcastChannel.prototype = Channel.prototype;
    const askFrame = window.requestAnimationFrame;
    window.requestAnimationFrame = function (callback) {
      if (!window.runeloomEarly) {
        window.runeloomEarly = { filesThere: FS.root !== null, pageListens };
        const canvas = document.getElementById("screen");
        for (const type of ["keydown", "keyup"])
          canvas.dispatchEvent(new KeyboardEvent(type, { code: "F2", key: "F2", bubbles: true }));
        new Channel(kChannel).postMessage("stored");
      }
      return askFrame.call(this, callback);
    };
  });
  await page.goto(url);
  await waitForPrompt(page);
  const early = await page.evaluate(() => window.runeloomEarly);
  if (early.filesThere) fail("the file system was set up before the first frame");
  if (early.pageListens) fail("the page listened to other tabs before it could read brelv.out");
  await page.focus("#screen");
  await page.keyboard.type("early");
  await page.keyboard.press("Enter");
  await waitFor(
    page,
    "the record saved with F2 typed before the first frame",
    () => window.runeloom.logText.endsWith("}{*early}\r\n") && !window.runeloom.syncPending,
  );
  const rejected = await page.evaluate(() => window.runeloomRejected);
  if (rejected) errors.push(rejected);
  if (errors.length > 0) fail("the page failed: " + errors.join("; "));
  await page.close();
  console.log(
    "ok: the files come after the first frame; F2 typed then saves, a store told then is harmless",
  );
}

// Where the files cannot be set up (their set-up made to fail), the page says so.
async function checkFilesFailing(browser, url) {
  const page = await openWithout(browser, url, () => {
    // The script's `var FS = ...` assigns through this setter, which spoils the set-up.
    Object.defineProperty(window, "FS", {
      configurable: true,
      set(files) {
        files.staticInit = () => {
          throw new Error("no room");
        };
        Object.defineProperty(window, "FS", { value: files, writable: true });
      },
    });
  });
  const shown = await statusShown(page, "the message that brelv.out cannot be kept");
  const expected = "brelv.out cannot be kept in this browser: Error: no room";
  if (shown.status !== expected || !shown.pageShown || shown.ready)
    fail(`the page with its files failing: ${JSON.stringify(shown)}`);
  await page.close();
  console.log(`ok: where the files cannot be set up the page says so ("${shown.status}")`);
}

async function main() {
  const { server, url } = await serve(path.resolve(siteFolder));
  const chromium = await launch();
  const work = path.join(path.dirname(path.resolve(siteFolder)), "page-test");
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  try {
    await checkCodePage(chromium.browser, url, work);
    await checkLayout(chromium.browser, url, work);
    await checkClosedTab(chromium.browser, url);
    await checkOlderBrowsers(chromium.browser, url);
    await checkBeforeFiles(chromium.browser, url);
    await checkFilesFailing(chromium.browser, url);
  } finally {
    await close(chromium);
    server.close();
  }
}

main().catch((error) => fail(error && error.stack ? error.stack : String(error)));
