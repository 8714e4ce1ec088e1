// The page around the program (prepended to the compiled program's script): the canvas and its
// scale, the key and mouse events, brelv.out in the browser's storage (shared with the page's
// other tabs through shared_log.js) with its view and buttons, the font chooser, the buttons
// that build fonts from brelv.out with the sample line drawn in one (font_sample.js), and the
// start button after the program's end. The C++ side (web_host.cpp, web_main.cpp,
// web_fonts.cpp) calls in through Module.runeloom. KeyFlags, MouseActions, Geometry and
// FileErrors come from the program's page_contract.h, generated into the script before this one.
"use strict";

(function () {
  const kScreenWidth = Geometry.screenWidth;
  const kScreenHeight = Geometry.screenHeight;
  const kDataDirectory = "/brelvo"; // the program's working directory, kept in IndexedDB
  const kLogName = "brelv.out";
  const kChosenFolder = "/chosen"; // a chosen font's file while the program reads it
  const kChosenNameLength = 120; // of its name there, short enough for web_fonts.cpp's buffer
  const kCellWidth = Geometry.cellWidth;
  const kCellHeight = Geometry.cellHeight;
  // Test pages ask for the first frame's pixels before they load (window.runeloomTestHooks);
  // other pages do not keep them. The first frame's time is kept always (state.firstFrameAt).
  const kTestHooks = window.runeloomTestHooks === true;
  const kCarriageReturn = 0x0d;
  const kLineFeed = 0x0a;
  const kWheelStepPixels = 50; // a wheel's notch steps once; a touchpad's small moves add up
  const kModifierCodes = new Set([
    "ShiftLeft",
    "ShiftRight",
    "ControlLeft",
    "ControlRight",
    "AltLeft",
    "AltRight",
    "MetaLeft",
    "MetaRight",
    "CapsLock",
    "NumLock",
  ]);

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  canvas.width = kScreenWidth;
  canvas.height = kScreenHeight;
  const context = canvas.getContext("2d", { alpha: false });

  const keyEvents = [];
  let wake = null; // resolves the program's current wait
  let restart = false;
  let chosenFont = null; // Uint8Array; empty: the standard font
  let chosenFontName = "";
  let started = false; // the program has started once: it can build fonts
  let gateBusy = false; // runGate is taking or letting go of brelv.out
  let mouseHeld = false; // the main button went down on the screen and is not up yet
  let mouseCell = null; // the text cell of the last press or drag
  let wheelRest = 0; // touchpad scrolling not yet a step
  let codePage = null; // code page 437: the character shown for each byte
  // Until the program's first frame is on screen, nothing else is drawn or built (brelv.out's
  // view, the sample line and its font): the screen comes first.
  let firstFrameShown = false;
  let firstFrameAsked = false;

  const sharedLog = createSharedLog({
    lockName: "runeloom " + kLogName,
    sync: (populate) => new Promise((resolve) => FS.syncfs(populate, resolve)),
    stamp: logStampNow,
    read: readLogBytes,
    write: (bytes) => FS.writeFile(kLogName, bytes),
    shown: showLog,
    failed: (message) => {
      $("status").textContent = message;
    },
  });

  const state = {
    frames: 0,
    runFrames: 0, // frames since the program last started
    firstFrame: null, // the first frame's pixels (RGBA), as drawn (test hook)
    firstFrameAt: null, // ms from navigation start to the first frame on screen (the bench)
    running: false,
    exitCode: null,
    logText: "",
    get syncs() {
      // completed writes of a change to the browser's storage
      return sharedLog.stores;
    },
    get syncPending() {
      return sharedLog.storing;
    },
    ready: false,
    storageReadyAt: null, // ms from navigation start to brelv.out read back from storage
    builds: 0, // files built from brelv.out and handed to the browser's download
  };
  const fontSample = createFontSample({
    build: () => _web_build_sample_font(),
    canBuild: () => started && state.ready && firstFrameShown,
    input: $("sample-text"),
    double: $("sample-double"),
    status: $("sample-status"),
  });
  state.sample = fontSample.info; // the sample line's font
  window.runeloom = state;

  function wakeProgram() {
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve(0);
    }
  }

  // The scale: the largest whole number of device pixels per screen pixel that fits, at least
  // one. Where not even one fits across (a phone), the screen is scaled down to the width
  // there is, smoothly, rather than cut off; a short window scrolls instead.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const box = $("screen-box");
    const acrossFit = (box.clientWidth * ratio) / kScreenWidth;
    const availableHeight =
      window.innerHeight - (box.getBoundingClientRect().top + window.scrollY) - 16;
    const downFit = (availableHeight * ratio) / kScreenHeight;
    const shrunk = acrossFit < 1;
    const scale = shrunk ? acrossFit : Math.max(1, Math.floor(Math.min(acrossFit, downFit)));
    canvas.classList.toggle("shrunk", shrunk);
    canvas.style.width = (kScreenWidth * scale) / ratio + "px";
    canvas.style.height = (kScreenHeight * scale) / ratio + "px";
  }

  // A change of the device pixel ratio (the window moved to another screen) fires no resize.
  function watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener(
      "change",
      () => {
        fitCanvas();
        watchPixelRatio();
      },
      { once: true },
    );
  }

  function flagsOf(event, down) {
    let flags = down ? KeyFlags.down : 0;
    if (event.shiftKey) flags |= KeyFlags.shift;
    if (event.ctrlKey) flags |= KeyFlags.ctrl;
    if (event.altKey) flags |= KeyFlags.alt;
    if (event.getModifierState && event.getModifierState("CapsLock")) flags |= KeyFlags.capsLock;
    if (event.getModifierState && event.getModifierState("NumLock")) flags |= KeyFlags.numLock;
    return flags;
  }

  function onKey(event, down) {
    if (event.isComposing) return;
    // While the screen has the keyboard, the browser's own uses of the keys (F1 help, F3 find,
    // F5 reload, F6 address bar, Esc, Ctrl+C copy, Space scroll) give way to the program's.
    if (!kModifierCodes.has(event.code)) event.preventDefault();
    if (!state.running) return;
    keyEvents.push({ flags: flagsOf(event, down), code: event.code, key: event.key });
    keysArrived();
  }

  // The text cell under a mouse event, kept on the screen while the button is held outside it.
  function cellAt(event) {
    const box = canvas.getBoundingClientRect();
    const x = ((event.clientX - box.left) * kScreenWidth) / box.width;
    const y = ((event.clientY - box.top) * kScreenHeight) / box.height;
    const clamp = (value, count) => Math.min(count - 1, Math.max(0, Math.floor(value)));
    return {
      column: clamp(x / kCellWidth, Geometry.columns),
      row: clamp(y / kCellHeight, Geometry.rows),
    };
  }

  function pushMouse(action, cell) {
    if (!state.running) return;
    keyEvents.push({
      flags:
        KeyFlags.mouse |
        (action << Geometry.mouseActionShift) |
        (cell.column << Geometry.mouseColumnShift) |
        (cell.row << Geometry.mouseRowShift),
      code: "",
      key: "",
    });
    keysArrived();
  }

  function wireMouse() {
    canvas.addEventListener("mousedown", (event) => {
      canvas.focus();
      if (event.button !== 0) return;
      event.preventDefault(); // no text selection while dragging
      mouseHeld = true;
      mouseCell = cellAt(event);
      pushMouse(MouseActions.press, mouseCell);
    });
    // Dragging goes on outside the screen, and the button may come up there.
    window.addEventListener("mousemove", (event) => {
      if (!mouseHeld) return;
      const cell = cellAt(event);
      if (cell.column === mouseCell.column && cell.row === mouseCell.row) return;
      mouseCell = cell;
      pushMouse(MouseActions.drag, cell);
    });
    window.addEventListener("mouseup", (event) => {
      if (!mouseHeld || event.button !== 0) return;
      mouseHeld = false;
      pushMouse(MouseActions.release, cellAt(event));
    });
    canvas.addEventListener(
      "wheel",
      (event) => {
        event.preventDefault(); // the wheel steps the code instead of scrolling the page
        let steps = 0;
        if (
          event.deltaMode !== WheelEvent.DOM_DELTA_PIXEL ||
          Math.abs(event.deltaY) >= kWheelStepPixels
        ) {
          steps = Math.sign(event.deltaY);
          wheelRest = 0;
        } else {
          wheelRest += event.deltaY;
          if (Math.abs(wheelRest) >= kWheelStepPixels) {
            steps = Math.sign(wheelRest);
            wheelRest = 0;
          }
        }
        if (steps !== 0)
          pushMouse(steps < 0 ? MouseActions.wheelUp : MouseActions.wheelDown, cellAt(event));
      },
      { passive: false },
    );
  }

  // Whether a file system error says that brelv.out is not there. Any other error of the file
  // is told in the status line (tellFileError), never taken for "no file"; what is no file
  // system error at all is a fault, thrown on.
  function notFound(error) {
    if (!(error instanceof FS.ErrnoError)) throw error;
    return error.errno === FileErrors.notFound;
  }

  function tellFileError(doing, error) {
    $("status").textContent = `brelv.out could not be ${doing} (file system error ${error.errno}).`;
  }

  // brelv.out's bytes: empty when there is no file; null, said in the status line, when it
  // cannot be read.
  function readLogBytes() {
    try {
      return FS.readFile(kLogName);
    } catch (error) {
      if (notFound(error)) return new Uint8Array(0);
      tellFileError("read", error);
      return null;
    }
  }

  // brelv.out's bytes as the program's code page 437 characters (from its own table, handed
  // over as it starts), CR and LF as line ends.
  function decodeLog(bytes) {
    let text = "";
    for (const byte of bytes)
      text +=
        byte === kCarriageReturn || byte === kLineFeed ? String.fromCharCode(byte) : codePage[byte];
    return text;
  }

  // The page's text and controls, left out until now (index.html), take their place above and
  // beside the screen, whose scale follows the room left. The buttons and the mouse are wired
  // only now: until then nothing of them shows, and the first frame does not wait for them.
  function showPage() {
    if (!document.body.classList.contains("first-frame")) return;
    document.body.classList.remove("first-frame");
    wireMouse();
    wireButtons();
    watchPixelRatio();
    fitCanvas();
  }

  function afterFirstFrame() {
    firstFrameShown = true;
    try {
      setUpFiles();
    } catch (error) {
      // No key reaches the program then (state.ready stays false): nothing can be lost.
      $("status").textContent = "brelv.out cannot be kept in this browser: " + error;
    }
    canvas.focus({ preventScroll: true }); // the page opens at its top, the heading in view
    showPage();
    showLog();
    fontSample.show();
    fontSample.request();
  }

  function showLog() {
    // Shown once the program hands over its code page and its first frame is on screen.
    if (!codePage || !firstFrameShown) return;
    const bytes = readLogBytes();
    if (bytes === null) return;
    const text = decodeLog(bytes);
    state.logText = text;
    $("log").textContent = text === "" ? "(no records yet)" : text;
    $("log").scrollTop = $("log").scrollHeight;
    fontSample.request();
  }

  function logStampNow() {
    try {
      const stat = FS.stat(kLogName);
      return stat.size + "@" + stat.mtime.getTime();
    } catch (error) {
      if (notFound(error)) return "";
      return "error " + error.errno; // a change nonetheless, read and told by showLog
    }
  }

  // Keys reach the program only while this tab holds brelv.out (shared_log.js), since only a
  // key can lead to a save: the lock is taken when keys wait, and let go, the change stored,
  // when the program waits again with none left. The program may run between the steps (for a
  // blink), but takes no key then.
  // The gate is let go whatever a step throws, so that later keys still find it open.
  async function runGate() {
    if (gateBusy) return; // the running gate looks again after each step
    gateBusy = true;
    try {
      for (;;) {
        const keysWait = state.ready && state.running && keyEvents.length > 0;
        if (keysWait && !sharedLog.held) {
          await sharedLog.hold();
          wakeProgram();
        } else if (!keysWait && sharedLog.held && wake) {
          await sharedLog.letGo();
        } else {
          break;
        }
      }
    } finally {
      gateBusy = false;
    }
  }

  function keysArrived() {
    if (sharedLog.held) wakeProgram();
    else runGate();
  }

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // The chart comes from the program as RGB pixels; the browser's canvas encodes them as PNG.
  function downloadPng(name, rgb, width, height, done) {
    const chart = document.createElement("canvas");
    chart.width = width;
    chart.height = height;
    const chartContext = chart.getContext("2d");
    const picture = chartContext.createImageData(width, height);
    for (let from = 0, to = 0; from < rgb.length; from += 3, to += 4) {
      picture.data[to] = rgb[from];
      picture.data[to + 1] = rgb[from + 1];
      picture.data[to + 2] = rgb[from + 2];
      picture.data[to + 3] = 255;
    }
    chartContext.putImageData(picture, 0, 0);
    chart.toBlob((blob) => {
      if (!blob) {
        $("build-status").textContent = name + " could not be made.";
        return;
      }
      download(name, blob, "image/png");
      done();
    }, "image/png");
  }

  // Called while the program waits for a key (suspended by Asyncify). Not through ccall, which
  // then takes the call for an asynchronous one and keeps its stack until the program ends.
  function buildFont(format) {
    if (!started || !state.ready) return;
    $("build-status").textContent = "";
    const top = stackSave();
    const size = lengthBytesUTF8(format) + 1;
    const name = stackAlloc(size);
    stringToUTF8(format, name, size);
    try {
      _web_build_font(name);
    } finally {
      stackRestore(top);
    }
  }

  function requestRestart() {
    restart = true;
    wakeProgram();
  }

  function wireButtons() {
    $("download").addEventListener("click", () => {
      const bytes = readLogBytes();
      if (bytes !== null) download(kLogName, bytes, "text/plain");
    });
    $("clear").addEventListener("click", async () => {
      if (!state.ready || !confirm("Delete every record in brelv.out?")) return;
      await sharedLog.change(() => {
        try {
          FS.unlink(kLogName);
        } catch (error) {
          if (!notFound(error)) tellFileError("deleted", error); // not found: already gone
        }
      });
      canvas.focus();
    });
    $("upload").addEventListener("change", async (event) => {
      const file = event.target.files[0];
      event.target.value = "";
      if (!file || !state.ready) return;
      if (
        state.logText !== "" &&
        !confirm("Replace the records in brelv.out with " + file.name + "?")
      )
        return;
      const bytes = new Uint8Array(await file.arrayBuffer());
      await sharedLog.change(() => FS.writeFile(kLogName, bytes));
      canvas.focus();
    });
    $("font").addEventListener("change", async (event) => {
      const file = event.target.files[0];
      event.target.value = "";
      if (!file) return;
      try {
        chosenFont = await uncompressedFont(new Uint8Array(await file.arrayBuffer()));
      } catch (error) {
        $("font-status").textContent = file.name + ": " + error.message;
        return;
      }
      chosenFontName = file.name;
      requestRestart();
      canvas.focus();
    });
    $("standard-font").addEventListener("click", () => {
      chosenFont = new Uint8Array(0);
      chosenFontName = "the standard font";
      requestRestart();
      canvas.focus();
    });
    for (const button of document.querySelectorAll("[data-build]"))
      button.addEventListener("click", () => buildFont(button.dataset.build));
    $("start-again").addEventListener("click", () => {
      requestRestart();
      canvas.focus();
    });
  }

  // A gzip-compressed font (Debian ships every console font so) is undone here, by the browser:
  // the program's web build reads the formats that need no library. As runeloom --font, at most
  // 16 MiB of contents.
  const kGzipMagic = [0x1f, 0x8b];
  const kMaxFontBytes = 16 * 1024 * 1024;
  async function uncompressedFont(bytes) {
    if (bytes.length < 2 || bytes[0] !== kGzipMagic[0] || bytes[1] !== kGzipMagic[1]) return bytes;
    try {
      return await unpack(bytes, "gzip", kMaxFontBytes); // index.html's head
    } catch (error) {
      if (!(error instanceof RangeError))
        throw new Error("the gzip-compressed data is damaged or cut short");
      throw new RangeError("uncompressed it is larger than 16 MiB; a font file is at most 16 MiB");
    }
  }

  canvas.addEventListener("keydown", (event) => onKey(event, true));
  canvas.addEventListener("keyup", (event) => onKey(event, false));
  canvas.addEventListener("blur", () => {
    keyEvents.push({ flags: KeyFlags.blur, code: "", key: "" });
    wakeProgram();
  });
  window.addEventListener("resize", fitCanvas);
  fitCanvas();

  // What the program calls.
  Module.runeloom = {
    takeKeyEvent(codePointer, codeSize, keyPointer, keySize) {
      if (!state.running) {
        keyEvents.length = 0; // typed before the page knew the program had ended
        return -1;
      }
      if (!sharedLog.held) return -1; // keys wait until brelv.out is read back and held
      const event = keyEvents.shift();
      if (!event) return -1;
      stringToUTF8(event.code, codePointer, codeSize);
      stringToUTF8(event.key, keyPointer, keySize);
      return event.flags;
    },
    restartRequested() {
      return restart;
    },
    waitForInput(milliseconds) {
      if ((sharedLog.held && keyEvents.length > 0) || restart) return Promise.resolve(0);
      const waiting = new Promise((resolve) => {
        wake = resolve;
        if (milliseconds >= 0) setTimeout(wakeProgram, milliseconds);
      });
      runGate();
      return waiting;
    },
    // The frame's pixels, already in the canvas's byte order (R, G, B, A).
    present(pointer, width, height) {
      sharedLog.keep(); // a record the screen is about to show is kept first
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      state.frames++;
      state.runFrames++;
      if (kTestHooks && !state.firstFrame) state.firstFrame = new Uint8Array(pixels);
      if (!firstFrameAsked) {
        firstFrameAsked = true;
        requestAnimationFrame(() => {
          state.firstFrameAt = performance.now();
          setTimeout(afterFirstFrame, 0); // once this frame is painted
        });
      }
    },
    // Puts the chosen font into a file for the program to read: -1 none chosen, 0 the standard
    // font, 1 a file, its path written at pathPointer.
    chosenFontPath(pathPointer, pathSize) {
      if (!chosenFont) return -1;
      if (chosenFont.length === 0) return 0;
      const name =
        chosenFontName.replace(/[\/\x00-\x1f]/g, "_").slice(0, kChosenNameLength) || "font";
      const file = kChosenFolder + "/" + name;
      if (!FS.analyzePath(kChosenFolder).exists) FS.mkdir(kChosenFolder);
      FS.writeFile(file, chosenFont);
      stringToUTF8(file, pathPointer, pathSize);
      return 1;
    },
    // error: why the file cannot be used; problems: the malformed records skipped, one a line.
    fontResult(error, problems) {
      const unfolded = (text) => text.split(kChosenFolder + "/").join("");
      let text = error !== "" ? unfolded(error) : "In use: " + chosenFontName + ".";
      if (problems !== "") text += "\nSkipped:\n" + unfolded(problems);
      $("font-status").textContent = text;
      chosenFont = null;
    },
    // A file built from brelv.out: its bytes, or with a width its chart's RGB pixels.
    builtFile(name, bytes, width, height, summary) {
      $("build-status").textContent = summary;
      const done = () => state.builds++;
      if (width > 0) {
        downloadPng(name, bytes, width, height, done);
        return;
      }
      download(name, bytes, "application/octet-stream");
      done();
    },
    buildFailed(error) {
      $("build-status").textContent = error;
    },
    codePage(characters) {
      codePage = Array.from(characters, (character) => String.fromCodePoint(character));
      showLog();
    },
    sampleFontBuilt: (bytes) => fontSample.fontBuilt(bytes),
    programStarted() {
      started = true;
      restart = false;
      keyEvents.length = 0;
      state.running = true;
      state.runFrames = 0;
      state.exitCode = null;
      $("ended").hidden = true;
      fontSample.request(); // brelv.out may have changed before the program could build
    },
    programEnded(exitCode) {
      state.running = false;
      state.exitCode = exitCode;
      $("exit-code").textContent = String(exitCode);
      $("ended").hidden = false;
    },
  };

  // The program's file system is set up only now, after its first frame (files_later.js): the
  // program touches no file until a key reaches it, and no key does before brelv.out is read
  // back here (runGate). brelv.out lives in a directory kept in IndexedDB; the program may draw
  // before it is read back, since it touches brelv.out only to save or load.
  Module.noFSInit = true; // the runtime's start leaves FS.init() to setUpFiles
  function setUpFiles() {
    // As the script's start would: made with permissions ignored, then enforced.
    FS.ignorePermissions = true;
    FS.staticInit();
    FS.init();
    FS.ignorePermissions = false;
    FS.mkdir(kDataDirectory);
    // A save stores brelv.out in IndexedDB (its fsync) before the program goes on; what it
    // stores is kept in localStorage first, synchronously, in case the tab goes before the
    // storage commits it.
    const storeMount = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, callback) => {
      if (!populate) sharedLog.keep();
      return storeMount(mount, populate, callback);
    };
    FS.mount(IDBFS, {}, kDataDirectory);
    FS.chdir(kDataDirectory);
    sharedLog.readBack().then(() => {
      state.ready = true;
      state.storageReadyAt = performance.now();
      fontSample.request();
      runGate();
    });
  }
  // The module the page's head compiled as the page was read (index.html). Made into an
  // instance at once, in the promise job that hands the module over, rather than in a task of
  // its own (WebAssembly.instantiate), which would wait behind the page's parsing; a browser
  // that will not make a large instance on its main thread does it that way still.
  function instanceOf(compiled, imports) {
    try {
      return new WebAssembly.Instance(compiled, imports);
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      return WebAssembly.instantiate(compiled, imports);
    }
  }
  Module.instantiateWasm = (imports, receiveInstance) => {
    Module.compiledProgram
      .then((compiled) => instanceOf(compiled, imports))
      .then((instance) => receiveInstance(instance))
      .catch((error) => {
        $("status").textContent = "The program cannot start: " + error;
        showPage();
      });
    return {}; // the exports come later, through receiveInstance
  };
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => console.warn(text);
})();
