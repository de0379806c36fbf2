// The demo page in a chromium tab as the browser tests read it: opened with
// its errors collected, its state and controls waited for, its canvas read
// back and held against the frame the native tool draws.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { readPalettePng } = require('./palette_png.js');

// A new tab at `address`; the page's uncaught errors gather in `page.errors`.
async function openPage(browser, address) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(address);
  return page;
}

async function waitForState(page, wanted, seconds = 10) {
  await page.waitForFunction((w) => document.body.dataset.state === w, { timeout: seconds * 1000 }, wanted);
}

// The controls come an animation frame after the demo's first picture.
const controlsShown = (page) => page.waitForSelector('.controls label', { visible: true, timeout: 5000 });

// The canvas as the page reads it back: RGBA bytes.
async function canvasPixels(page) {
  const pixels = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  });
  return Uint8Array.from(pixels);
}

// The frame at `ticks` drawn by the native tool of `nativeBuild` with the
// texture file, against the page's canvas: the pixels whose colour differs,
// and the canvas read.
async function pixelsDifferingFromNative(page, nativeBuild, texture, ticks) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-native-frame-'));
  try {
    fs.copyFileSync(texture, path.join(folder, 'texture.png'));
    execFileSync(path.join(nativeBuild, 'vormistale-shot'), [String(ticks), 'frame.png'], { cwd: folder });
    const expected = readPalettePng(path.join(folder, 'frame.png'));
    const pixels = await canvasPixels(page);
    let differing = 0;
    for (let i = 0; i < expected.indices.length; ++i) {
      const colour = expected.palette[expected.indices[i]];
      if (pixels[4 * i] !== colour[0] || pixels[4 * i + 1] !== colour[1] || pixels[4 * i + 2] !== colour[2]) ++differing;
    }
    return { differing, pixels };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Waits until the canvas shows the native tool's frame at `ticks`, for up
// to `seconds`: a frame typed in comes a refresh or so after the page says
// it opened its picture. Returns the pixels that still differ.
async function waitForNativeFrame(page, nativeBuild, texture, ticks, seconds = 3) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const { differing } = await pixelsDifferingFromNative(page, nativeBuild, texture, ticks);
    if (differing === 0 || Date.now() > end) return differing;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

module.exports = { openPage, waitForState, controlsShown, canvasPixels, pixelsDifferingFromNative, waitForNativeFrame };
