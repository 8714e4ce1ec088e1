// The sample line (prepended to the program's script, before page.js): text the user types,
// drawn by the browser in the TrueType font built from brelv.out (through FontFace), one line
// at 16 pixels (the input itself) and one at 32, both on whole pixels. The font is built again
// after every change of brelv.out, so a save shows at once in a real sentence.
"use strict";

// build(): asks the program for the font, which it hands to fontBuilt; canBuild(): whether the
// program can be called now; input: the line typed into; double: the line drawn twice as large;
// status: where a font the browser refuses is reported.
function createFontSample({ build, canBuild, input, double, status }) {
  let wanted = false; // brelv.out changed since the font was last built
  let scheduled = false;
  let generation = 0; // of the fonts handed over; a newer one wins over one still loading
  let face = null; // the FontFace in use

  const info = {
    fonts: 0, // fonts in use so far
    family: "", // the family of the one in use
    bytes: null, // its bytes (Uint8Array): the TrueType file the Build button gives too
  };

  function mirror() {
    double.textContent = input.value;
  }

  // Builds once the current event is over: the program is then waiting, and may be called.
  function request() {
    wanted = true;
    if (scheduled) return;
    scheduled = true;
    setTimeout(() => {
      scheduled = false;
      if (!wanted || !canBuild()) return; // the program's start asks again
      wanted = false;
      build();
    }, 0);
  }

  async function fontBuilt(bytes) {
    const mine = ++generation;
    const family = "Runeloom sample " + mine;
    const next = new FontFace(family, bytes);
    try {
      await next.load();
    } catch (error) {
      status.textContent = "The browser refused the font: " + error;
      return;
    }
    if (mine !== generation) return;
    document.fonts.add(next);
    if (face) document.fonts.delete(face);
    face = next;
    for (const line of [input, double]) line.style.fontFamily = `"${family}", monospace`;
    status.textContent = "";
    info.family = family;
    info.bytes = bytes;
    info.fonts++;
  }

  // Puts the page's sample text into the line, unless something is typed there already.
  function show() {
    if (input.value === "") input.value = input.dataset.sample || "";
    mirror();
  }

  input.addEventListener("input", mirror);
  mirror();
  return { info, request, fontBuilt, show };
}
