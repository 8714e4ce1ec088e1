// brelv.out shared by the page's tabs (prepended to the program's script, before page.js).
// Every tab of the page in one browser keeps brelv.out in the same storage (IndexedDB), as the
// editors on one machine save into one file. But each tab works on a copy in memory, and a copy
// written back over the stored file would drop the records another tab stored meanwhile. So a
// tab changes the file only while it holds the browser's lock on it (Web Locks): it reads the
// stored file back after taking the lock and stores its copy before letting the lock go, and
// then tells the other tabs, which read it back to show it.
"use strict";

// sync(populate): Emscripten's FS.syncfs as a promise of its error (null when it worked);
// stamp(): something that changes whenever the file in memory does;
// shown(): called after the copy in memory changed, to show it;
// failed(message): storage could not be read or written.
function createSharedLog({ lockName, sync, stamp, shown, failed }) {
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(lockName) : null;
  let release = null; // lets the lock go while this tab holds it
  let holding = null; // the promise of the lock while it is being taken
  let storedStamp = null; // the file in memory as last read back or stored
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

  async function readBack() {
    const error = await sync(true);
    if (error) failed("The browser's storage cannot be read; records stay in this tab.");
    if (stamp() !== storedStamp) shown();
    storedStamp = stamp();
  }

  async function storeChange() {
    if (stamp() === storedStamp) return;
    log.storing = true;
    shown();
    const error = await sync(false);
    if (error) failed("brelv.out could not be stored in the browser.");
    storedStamp = stamp();
    log.storing = false;
    log.stores++;
    if (channel) channel.postMessage("stored");
  }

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

  // The first look, as the page opens.
  log.readBack = () => withLock(readBack);

  if (channel) {
    channel.onmessage = () => {
      if (!log.held && !holding) log.readBack();
    };
  }
  return log;
}
