// The browser's side of WebTextRasterizer: text laid out and drawn on the page's one 2D canvas.
mergeInto(LibraryManager.library, {
  // Draws the text and answers its size in width and height (0 x 0 when nothing can be drawn); the picture
  // stays on the canvas for skylarken_text_copy.
  skylarken_text_lay_out: function(text, families, size, alignFactor, width, height) {
    const lines = UTF8ToString(text).split("\n");
    const familyList = UTF8ToString(families).split(", ");
    if (!Module.textCanvas) {
      Module.textCanvas = document.createElement("canvas");
      Module.textContext = Module.textCanvas.getContext("2d", {willReadFrequently: true});
    }
    const canvas = Module.textCanvas;
    const context = Module.textContext;
    HEAP32[width >> 2] = 0;
    HEAP32[height >> 2] = 0;
    if (!context) return;
    // The line box of every face in the list, as the desktop takes the tallest ascent and the deepest
    // descent of its faces; a face the browser lacks measures as its fallback.
    let ascent = 0;
    let descent = 0;
    for (const family of familyList) {
      context.font = size + "px " + family;
      const m = context.measureText("Mg");
      const boxed = m.fontBoundingBoxAscent !== undefined;
      ascent = Math.max(ascent, Math.ceil(boxed ? m.fontBoundingBoxAscent : size * 0.93));
      descent = Math.max(descent, Math.ceil(boxed ? m.fontBoundingBoxDescent : size * 0.24));
    }
    const font = size + "px " + familyList.join(", ");
    context.font = font;
    const widths = lines.map((line) => Math.ceil(context.measureText(line).width));
    const lineHeight = Math.max(1, ascent + descent);
    const w = Math.max(...widths);
    const h = lineHeight * lines.length;
    if (w <= 0 || h <= 0) return;
    // Resizing a canvas clears it and resets its state.
    canvas.width = w;
    canvas.height = h;
    context.font = font;
    context.fillStyle = "#fff";
    context.textBaseline = "alphabetic";
    lines.forEach((line, i) => context.fillText(line, Math.round((w - widths[i]) * alignFactor), i * lineHeight + ascent));
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
  },

  // Copies the text canvas's pixels (straight alpha, rows from the top) to out.
  skylarken_text_copy: function(out, width, height) {
    const pixels = Module.textContext.getImageData(0, 0, width, height).data;
    HEAPU8.set(pixels, out);
  },
});
