// brelv.out shared by the page's tabs (prepended to the program's script, before page.js).
// Every tab of the page in one browser keeps brelv.out in the same storage (IndexedDB), as the
// editors on one machine save into one file. But each tab works on a copy in memory, and a copy
// written back over the stored file would drop the records another tab stored meanwhile. So a
// tab changes the file only while it holds the browser's lock on it (Web Locks): it reads the
// stored file back after taking the lock and stores its copy before letting the lock go, and
// then tells the other tabs, which read it back to show it.
"use strict";

//
// Storing the file in IndexedDB takes a while after the program wrote it, and a tab closed
// before the storage commits it would lose the record. So as soon as a change is on its way to
// storage, and again before the screen shows it (keep), what changed is also written,
// synchronously, to localStorage under a key of this tab's own; once the file is stored the key
// goes. A key left behind by a tab that closed too soon is merged into the file by the next tab
// that opens.
//
// sync(populate): Emscripten's FS.syncfs as a promise of its error (null when it worked);
// stamp(): something that changes whenever the file in memory does;
// read(), write(bytes): the file in memory as a Uint8Array;
// shown(): called after the copy in memory changed, to show it;
// failed(message): storage could not be read or written.
function createSharedLog({ lockName, sync, stamp, read, write, shown, failed }) {
  let channel = null; // to the other tabs, from the first look on (readBack)
  const unsavedPrefix = lockName + " unsaved ";
  const unsavedKey = unsavedPrefix + Date.now().toString(36) + Math.random().toString(36).slice(2);
  let release = null; // lets the lock go while this tab holds it
  let holding = null; // the promise of the lock while it is being taken
  let storedStamp = null; // the file in memory as last read back or stored
  let storedBytes = new Uint8Array(0); // its content then
  let keptStamp = null; // the file in memory as last kept in localStorage
  let localQueue = Promise.resolve();

  const log = {
    held: false, // the lock is held and the copy read back: the copy may change
    storing: false, // a change is on its way to storage
    stores: 0, // completed stores of a change
  };

  // Without Web Locks (a page served over plain HTTP from another host, or in a sandboxed frame
  // where requests are refused) only this tab's own steps are kept apart.
  let useLocks = typeof navigator !== "undefined" && !!navigator.locks;
  function withLock(work) {
    if (useLocks) {
      let granted = false;
      const run = () => {
        granted = true;
        return work();
      };
      return navigator.locks.request(lockName, run).catch((error) => {
        if (granted) throw error;
        useLocks = false;
        return withLock(work);
      });
    }
    const run = localQueue.then(work);
    localQueue = run.catch(() => {});
    return run;
  }

  // localStorage may be missing, full or refused: then only IndexedDB keeps the file.
  function tryStorage(use) {
    try {
      return use(window.localStorage);
    } catch (error) {
      return null;
    }
  }

  const bytesToText = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return text;
  };
  const textToBytes = (text) => Uint8Array.from(text, (character) => character.charCodeAt(0));

  function sameBytes(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
  }

  // What a change of the file did to the stored content: the length of the part it kept, the
  // length it had, and the bytes that follow now (a save appends, or cuts at an end-of-file
  // mark and then appends).
  function changeOf(before, after) {
    let kept = 0;
    while (kept < before.length && kept < after.length && before[kept] === after[kept]) kept++;
    return { kept: kept, length: before.length, bytes: bytesToText(after.subarray(kept)) };
  }

  // A change kept by a tab that closed before storing it, applied to the file: nothing if it
  // is there already; else in place when the file is as that tab found it, or appended after
  // what other tabs stored meanwhile.
  function applyUnsaved(file, change) {
    const bytes = textToBytes(change.bytes);
    if (sameBytes(file.subarray(change.kept, change.kept + bytes.length), bytes)) return file;
    const start = file.length === change.length ? change.kept : file.length;
    const merged = new Uint8Array(start + bytes.length);
    merged.set(file.subarray(0, start));
    merged.set(bytes, start);
    return merged;
  }

  // Merges the changes that closed tabs left in localStorage into the file; the keys go once
  // the file is stored.
  function mergeUnsaved() {
    const keys =
      tryStorage((storage) =>
        Object.keys(storage).filter((key) => key.startsWith(unsavedPrefix) && key !== unsavedKey),
      ) || [];
    if (keys.length === 0) return [];
    let file = read();
    for (const key of keys) {
      try {
        file = applyUnsaved(file, JSON.parse(tryStorage((storage) => storage.getItem(key))));
      } catch (error) {
        // not a change this page wrote: left alone
      }
    }
    write(file);
    return keys;
  }

  async function readBack(merge = false) {
    const error = await sync(true);
    if (error) failed("The browser's storage cannot be read; records stay in this tab.");
    storedBytes = read();
    const merged = merge && !error ? mergeUnsaved() : [];
    if (stamp() !== storedStamp) shown();
    storedStamp = stamp();
    if (merged.length > 0) {
      storedStamp = null;
      if (await storeChange())
        tryStorage((storage) => merged.forEach((key) => storage.removeItem(key)));
    }
  }

  // Resolves to whether the change is stored.
  async function storeChange() {
    if (stamp() === storedStamp) return true;
    log.storing = true;
    shown();
    const error = await sync(false);
    if (error) failed("brelv.out could not be stored in the browser.");
    storedStamp = stamp();
    if (!error) {
      storedBytes = read();
      tryStorage((storage) => storage.removeItem(unsavedKey));
    }
    log.storing = false;
    log.stores++;
    if (channel) channel.postMessage("stored");
    return !error;
  }

  // Called as the program's change of the file goes to storage and before the screen shows
  // it: a change not yet stored is kept in localStorage at once; a file back as stored (a failed
  // save puts it back) needs nothing kept.
  log.keep = function () {
    if (!log.held) return;
    const now = stamp();
    if (now === keptStamp || now === storedStamp) return;
    keptStamp = now;
    const current = read();
    if (sameBytes(current, storedBytes)) {
      tryStorage((storage) => storage.removeItem(unsavedKey));
      return;
    }
    tryStorage((storage) =>
      storage.setItem(unsavedKey, JSON.stringify(changeOf(storedBytes, current))),
    );
  };

  // Takes the lock and reads the stored file back; keeps the lock until letGo.
  log.hold = function () {
    if (log.held) return Promise.resolve();
    if (!holding) {
      holding = new Promise((taken) => {
        withLock(() => new Promise((letGo) => taken(letGo)));
      }).then(async (letGo) => {
        await readBack();
        release = letGo;
        log.held = true;
        holding = null;
      });
    }
    return holding;
  };

  // Stores a change of the copy, then lets the lock go. The copy must not change meanwhile:
  // held is false from the start.
  log.letGo = async function () {
    if (!log.held) return;
    log.held = false;
    await storeChange();
    const letGo = release;
    release = null;
    letGo();
  };

  // Changes the file from the page (its buttons), on the stored file, under the lock.
  log.change = function (change) {
    return withLock(async () => {
      await readBack();
      change();
      await storeChange();
    });
  };

  // The first look, as the page opens, taking in what closed tabs left unstored. Other tabs'
  // stores are read back from then on: before it, the file cannot be read yet (the page sets
  // up its file system after the first frame), and the first look reads their stores too.
  log.readBack = () => {
    if (typeof BroadcastChannel === "function") {
      channel = new BroadcastChannel(lockName);
      channel.onmessage = () => {
        if (!log.held && !holding) withLock(readBack);
      };
    }
    return withLock(() => readBack(true));
  };
  return log;
}
