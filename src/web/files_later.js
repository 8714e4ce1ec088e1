// A JavaScript library for the link (--js-library): the program's file system is set up by the
// page once the program's first frame is on screen (page.js, setUpFiles), not as the script
// loads. Creating its root, /dev, /tmp and the standard streams runs many functions of the file
// system's script for the first time, which the browser must compile then: about 6 ms of a cold
// start, all before the first frame, although the program touches no file before it has a key,
// and keys reach it only once brelv.out is read back from storage (page.js, runGate). Nor does
// it write to its standard streams before then: only a damaged built-in font would, on its way
// to abort.
//
// The file system's own code (library_fs.js) sets itself up in two places: FS.staticInit() in
// the code it adds after its definition (its postset), and FS.init() at the runtime's start,
// which the page's Module.noFSInit turns off. The first is taken out here. Libraries given
// with --js-library are read after Emscripten's own, so that they can replace their entries.
"use strict";

(function () {
  const kStaticInit = "FS.staticInit();";
  const filesPostset = LibraryManager.library.$FS__postset;
  mergeInto(LibraryManager.library, {
    $FS__postset: function () {
      const code = filesPostset();
      // Another Emscripten may set the file system up otherwise: then the link fails here
      // rather than the page at run time.
      if (code.split(kStaticInit).length !== 2) {
        throw new Error(
          "files_later.js: the file system's setup code has no single " + kStaticInit,
        );
      }
      return code.replace(kStaticInit, "");
    },
  });
})();
