// The web page's figures, in headless Chromium: the size of the page's files and the bytes
// transferred to load it, the time from navigation to the first complete frame (cold: the first
// load in a freshly started Chromium with a new profile, once the browser has started; warm:
// later loads in a running one), and the tab's CPU while idle for 10 s, from the DevTools
// protocol's performance metrics (main-thread task time). The first frame's times are printed
// beside those of an empty page that draws one frame into a canvas (bench/web_empty.html),
// loaded in turn with the editor's in the same run. Goals: under 1 MB transferred, the first
// frame within 1.5x the empty page's cold, idle CPU under 1% of a core. Prints figures;
// asserts nothing.
// Usage: node bench/web_bench.js SITE_FOLDER   (bench/web_bench.sh builds the site first)
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { serve, launch, close } = require("../tests/web/browser");

const kLoads = 7;
const kColdStarts = 25; // fresh browsers for each page: a cold start varies by tens of ms
const kSettleMs = 1000; // from Chromium's start to a cold load
const kIdleSeconds = 10;
const kKeys = 200;
const site = path.resolve(process.argv[2] || "build-web");

function kilobytes(bytes) {
  return (bytes / 1024).toFixed(1) + " KB";
}

function printSizes() {
  let raw = 0;
  let gzipped = 0;
  for (const name of fs.readdirSync(site).sort()) {
    const bytes = fs.readFileSync(path.join(site, name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gzipped += packed;
    console.log(
      `  ${name.padEnd(16)} ${kilobytes(bytes.length).padStart(10)}  (gzip ${kilobytes(packed)})`,
    );
  }
  console.log(
    `  ${"total".padEnd(16)} ${kilobytes(raw).padStart(10)}  (gzip ${kilobytes(gzipped)})`,
  );
}

// Loads the page in a fresh tab; resolves to the bytes transferred (counted only when asked)
// and the first frame's time. Counting them takes the DevTools protocol's network domain, which
// also keeps a copy of every response in the page's process; a cold load, in a new profile with
// nothing cached, leaves it off, as a user's browser has it.
async function load(browser, url, countBytes = true) {
  const page = await browser.newPage();
  let transferred = 0;
  if (countBytes) {
    const session = await page.createCDPSession();
    await session.send("Network.enable");
    await session.send("Network.setCacheDisabled", { cacheDisabled: true });
    session.on("Network.loadingFinished", (event) => {
      transferred += event.encodedDataLength;
    });
  }
  // The page times its first frame on its own; the test hooks (a copy of its pixels) stay off.
  await page.goto(url);
  // The first frame may come before brelv.out is back from storage, or after.
  await page.waitForFunction(
    () =>
      window.runeloom &&
      window.runeloom.firstFrameAt !== null &&
      window.runeloom.storageReadyAt !== null,
    { polling: 10 },
  );
  const timings = await page.evaluate(() => ({
    firstFrameAt: window.runeloom.firstFrameAt,
    storageReadyAt: window.runeloom.storageReadyAt,
    pageLoadedAt: performance.getEntriesByType("navigation")[0].responseEnd,
  }));
  return { page, transferred, ...timings };
}

async function idleCpu(page) {
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const taskSeconds = async () => {
    const { metrics } = await session.send("Performance.getMetrics");
    return metrics.find((metric) => metric.name === "TaskDuration").value;
  };
  await page.focus("#screen");
  await new Promise((resolve) => setTimeout(resolve, 1000)); // the load's own work is done
  const before = await taskSeconds();
  const frames = await page.evaluate(() => window.runeloom.frames);
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
  const after = await taskSeconds();
  const elapsed = (Date.now() - start) / 1000;
  const blinkFrames = (await page.evaluate(() => window.runeloom.frames)) - frames;
  return { percent: ((after - before) / elapsed) * 100, blinkFrames, elapsed };
}

// From a key event on the canvas to the program's next frame in the canvas, for arrow keys that
// move the grid cursor (each key waits for brelv.out to be held, as every key does). Times taken
// in the page, so the DevTools protocol's own delay is not counted.
async function keyToFrame(page, count) {
  await page.focus("#screen");
  const times = await page.evaluate(async (count) => {
    const canvas = document.getElementById("screen");
    const bridge = Module.runeloom;
    const present = bridge.present;
    let presented = null;
    bridge.present = function (...args) {
      present.apply(this, args);
      if (presented) presented(performance.now());
    };
    const results = [];
    for (let i = 0; i < count; i++) {
      const code = i % 2 ? "ArrowLeft" : "ArrowRight";
      const shown = new Promise((resolve) => {
        presented = resolve;
      });
      const start = performance.now();
      canvas.dispatchEvent(
        new KeyboardEvent("keydown", { code, key: code, bubbles: true, cancelable: true }),
      );
      results.push((await shown) - start);
      presented = null;
      canvas.dispatchEvent(new KeyboardEvent("keyup", { code, key: code, bubbles: true }));
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    bridge.present = present;
    return results;
  }, count);
  times.sort((a, b) => a - b);
  return {
    median: times[Math.floor(times.length / 2)],
    p90: times[Math.floor(times.length * 0.9)],
  };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function ratio(value, reference) {
  return `${(value / reference).toFixed(2)}x`;
}

// The first load in a freshly started Chromium with a new profile: its first frame's time.
// Chromium goes on starting up for a while after it takes commands (its profile, its
// services), by an amount that varies by tens of milliseconds from one start to the next; the
// load waits until that is done, so that the figure is the page's. The load is still cold: a
// new profile, nothing cached, a new tab.
async function coldLoad(url) {
  const chromium = await launch();
  try {
    await new Promise((resolve) => setTimeout(resolve, kSettleMs));
    const result = await load(chromium.browser, url, false);
    return result.firstFrameAt;
  } finally {
    await close(chromium);
  }
}

async function main() {
  console.log(`Page files in ${site}:`);
  printSizes();
  const { server, url } = await serve(site);
  const emptySite = fs.mkdtempSync(path.join(require("os").tmpdir(), "runeloom-empty-page-"));
  fs.copyFileSync(path.join(__dirname, "web_empty.html"), path.join(emptySite, "index.html"));
  const empty = await serve(emptySite);

  const cold = [];
  const emptyCold = [];
  for (let i = 0; i < kColdStarts; i++) {
    cold.push(await coldLoad(url));
    emptyCold.push(await coldLoad(empty.url));
  }
  const chromium = await launch();
  try {
    const times = [];
    const emptyTimes = [];
    let transferred = 0;
    let last = null;
    for (let i = 0; i < kLoads; i++) {
      if (last) await last.close();
      const reference = await load(chromium.browser, empty.url);
      emptyTimes.push(reference.firstFrameAt);
      await reference.page.close();
      const result = await load(chromium.browser, url);
      times.push(result.firstFrameAt);
      console.log(
        `  load ${i + 1}: page fetched at ${result.pageLoadedAt.toFixed(0)} ms, storage read ` +
          `at ${result.storageReadyAt.toFixed(0)} ms, first frame at ${result.firstFrameAt.toFixed(0)} ms ` +
          `(empty page ${reference.firstFrameAt.toFixed(0)} ms)`,
      );
      transferred = result.transferred;
      last = result.page;
    }
    const warm = median(times.slice(1));
    const emptyWarm = median(emptyTimes.slice(1));
    console.log(
      `Transferred to load the page (cache off): ${kilobytes(transferred)} (goal < 1024 KB)`,
    );
    console.log(
      `Navigation to first complete frame, cold (fresh Chromium, median of ${kColdStarts}): ` +
        `${median(cold).toFixed(0)} ms; empty canvas page ${median(emptyCold).toFixed(0)} ms; ` +
        `ratio ${ratio(median(cold), median(emptyCold))} (goal <= 1.5x)`,
    );
    // The two pages are loaded in turn, so each pair shares the machine's state of the moment:
    // the median of the pairs' ratios moves less from run to run than the ratio of the medians.
    const paired = median(cold.map((time, i) => time / emptyCold[i]));
    console.log(
      `  the same, median of the ${kColdStarts} loads' paired ratios: ${paired.toFixed(2)}x`,
    );
    console.log(
      `Navigation to first complete frame, warm (running Chromium, median of loads 2 to ` +
        `${kLoads}): ${warm.toFixed(0)} ms; empty canvas page ${emptyWarm.toFixed(0)} ms; ` +
        `ratio ${ratio(warm, emptyWarm)}`,
    );
    const keys = await keyToFrame(last, kKeys);
    console.log(
      `Key to frame (${kKeys} arrow keys): median ${keys.median.toFixed(2)} ms, ` +
        `90th percentile ${keys.p90.toFixed(2)} ms`,
    );
    const idle = await idleCpu(last);
    console.log(
      `Idle for ${idle.elapsed.toFixed(1)} s: main-thread CPU ${idle.percent.toFixed(2)}% ` +
        `of a core, ${idle.blinkFrames} frames drawn (blink) (goal < 1%)`,
    );
  } finally {
    await close(chromium);
    server.close();
    empty.server.close();
    fs.rmSync(emptySite, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
