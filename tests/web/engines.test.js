// The page in one browser engine (ENGINE: chromium, firefox or webkit; see
// engines.js), opened from disk as a person opens the file, with one browser
// for all of it: the frames at every time the node tool is compared at,
// exactly the native tool's; the rate over a run; a #t= typed after a run's
// report showing the frame alone; the keyboard's way to the picture control;
// a photo given through the file input made into the native maker's texture;
// and hostile files (a huge picture, a JPEG cut short, an SVG drawing), each
// refused in one line, without the browser's memory growing or the column
// stalling for it.
//
//   ENGINE=firefox node --test tests/web/engines.test.js   with WEB_BUILD and NATIVE_BUILD set.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { launchEngine, treeMegabytes, memorySampler } = require('./engines.js');
const { pixelsDifferingFromNative, waitForNativeFrame } = require('./demo_page.js');
const { times } = require('./frame_times.js');
const { readPalettePng, pngChunk } = require('./palette_png.js');
const { writePhotos, madeLine, downloaded, decodedPixels, nativeTexture, hue } = require('./photos.js');

const engine = process.env.ENGINE || 'chromium';
const webBuild = path.resolve(process.env.WEB_BUILD || 'build-web');
const nativeBuild = path.resolve(process.env.NATIVE_BUILD || 'build');
const pageAddress = 'file://' + path.join(webBuild, 'vormistale.html');
const defaultTexture = path.resolve(__dirname, '..', '..', 'assets', 'texture.png');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let browser, tab, work;

// A PNG of 20000 x 20000 one-bit grey pixels, some kilobytes of file: decoded
// whole, 1.6 GB of RGBA.
function writeHugePng(file) {
  const side = 20000, rowBytes = 1 + side / 8;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([1, 0, 0, 0, 0], 8);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), pngChunk('IHDR', header),
    pngChunk('IDAT', zlib.deflateSync(Buffer.alloc(rowBytes * side), { level: 9 })), pngChunk('IEND', Buffer.alloc(0))]));
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), `vormistale-${engine}-`));
  writePhotos(work, ['photo.jpg']);
  const jpeg = fs.readFileSync(path.join(work, 'photo.jpg'));
  fs.writeFileSync(path.join(work, 'cut.jpg'), jpeg.subarray(0, jpeg.length >> 1));
  writeHugePng(path.join(work, 'huge.png'));
  fs.writeFileSync(path.join(work, 'drawing.svg'), '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">' +
                   '<rect width="400" height="300" fill="red"/></svg>\n');
  browser = await launchEngine(engine, webBuild);
  tab = await browser.tab();
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

const state = () => tab.run(() => document.body.dataset.state);
const consoleText = () => tab.run(() => page.console.text());
const waitForState = (wanted, seconds = 10) =>
  tab.waitFor((w) => document.body.dataset.state === w, [wanted], seconds);
async function openRunning() {
  await tab.goto(pageAddress);
  await waitForState('running');
  await tab.waitFor(() => document.body.classList.contains('controls-shown'), [], 5);
}

test(`${engine}: the frames at every compared time are exactly the native tool's, each typed in as #t=`, async () => {
  await tab.goto(`${pageAddress}#t=${times[0]}`);
  await waitForState('still');
  const differing = [];
  for (const [i, ticks] of times.entries()) {
    if (i > 0) {
      const shown = await tab.run(() => Number(document.body.dataset.pictures));
      await tab.run((t) => { location.hash = '#t=' + t; }, ticks);
      await tab.waitFor((n) => Number(document.body.dataset.pictures) > n && document.body.dataset.state === 'still',
                        [shown], 5);
    }
    const pixels = await waitForNativeFrame(tab, nativeBuild, defaultTexture, ticks);
    if (pixels) differing.push(`t = ${ticks}: ${pixels} pixels`);
  }
  assert.deepEqual(differing, [], 'frames that differ from the native ones');
  assert.deepEqual(tab.errors, []);
});

test(`${engine}: a run keeps 70 frames a second; a #t= typed over its report shows the frame alone`, async () => {
  await openRunning();
  await sleep(4000);
  await tab.press('x');
  await waitForState('report', 3);
  const report = await consoleText();
  const rate = /\n(\d+\.\d+) frames per second\.\n$/.exec(report);
  assert.ok(rate, `the report's last line: ${JSON.stringify(report)}`);
  console.log(`${engine}: ${rate[1]} frames per second over the run`);
  assert.ok(Number(rate[1]) >= 69.4 && Number(rate[1]) <= 70.8, `frame rate ${rate[1]}`);
  await tab.run(() => { location.hash = '#t=31456'; });
  await waitForState('still', 3);
  assert.equal(await consoleText(), '', 'the console after the still frame came');
  assert.equal(await tab.run(() => document.getElementById('console').offsetHeight), 0, 'no console over the frame');
  assert.equal((await pixelsDifferingFromNative(tab, nativeBuild, defaultTexture, 31456)).differing, 0);
});

test(`${engine}: Tab reaches the picture control, a file input screen readers see, with a focus ring`, async () => {
  await openRunning();
  let focused = '';
  for (let presses = 0; presses < 8 && focused !== 'pick'; ++presses) {
    await tab.press('Tab');
    focused = await tab.run(() => document.activeElement && document.activeElement.id);
  }
  assert.equal(focused, 'pick', 'the element Tab focused');
  assert.equal(await state(), 'running', 'Tab does not end the run');
  const control = await tab.run(() => {
    const pick = document.getElementById('pick');
    const label = pick.closest('label'), style = getComputedStyle(label), box = label.getBoundingClientRect();
    return { type: pick.type, display: getComputedStyle(pick).display, name: pick.labels[0].textContent.trim(),
             outline: style.outlineStyle, outlineWidth: parseFloat(style.outlineWidth), width: box.width,
             height: box.height, accept: pick.accept };
  });
  assert.equal(control.type, 'file');
  assert.notEqual(control.display, 'none', 'the input is in the page, not taken out of it');
  assert.equal(control.name, 'picture\u2026');
  assert.ok(control.outline !== 'none' && control.outlineWidth >= 2, `focus ring: ${control.outline} ${control.outlineWidth}px`);
  assert.ok(control.width >= 24 && control.height >= 24, `the control is ${control.width} x ${control.height} px`);
  assert.doesNotMatch(control.accept, /svg|image\/\*/, 'the picker offers no SVG');
});

// Gives the file through the page's file input; resolves with the line the
// next run starts with, once it runs.
async function give(file) {
  const before = await tab.run(() => Number(document.body.dataset.pictures));
  await tab.setFile('#pick', file);
  await tab.waitFor((n) => Number(document.body.dataset.pictures) > n && document.body.dataset.state === 'running' &&
                           page.console.text().length > 0, [before], 20);
  return consoleText();
}

test(`${engine}: a photo given through the file input becomes the native maker's texture of the same pixels`, async () => {
  await openRunning();
  const file = path.join(work, 'photo.jpg');
  assert.match(await give(file), madeLine('photo.jpg'));
  const texture = path.join(work, 'photo.texture.png');
  const made = await downloaded(tab, texture);
  assert.ok(made.equals(nativeTexture(nativeBuild, work, await decodedPixels(tab, file), [])),
            'the page made what the native vormistale-texture makes of the same pixels');
  const { indices, palette } = readPalettePng(texture);
  const at = (x, y) => hue(palette[indices[y * 256 + x]]);
  assert.deepEqual([at(64, 64), at(192, 64), at(64, 192), at(192, 192)], ['red', 'green', 'blue', 'yellow'],
                   'the quarters the right way up');
  await tab.run(() => { location.hash = '#t=31456'; });
  await waitForState('still', 5);
  assert.equal((await pixelsDifferingFromNative(tab, nativeBuild, texture, 31456)).differing, 0,
               'pixels that differ from the native frame with the downloaded texture');
});

const hostileFiles = [
  ['huge.png', 'huge.png: 20000 x 20000 pixels is more than the page takes (64 megapixels); the default texture runs\n'],
  ['cut.jpg', 'cut.jpg: the file is cut short; the default texture runs\n'],
  ['drawing.svg', 'drawing.svg: an SVG drawing, not a picture of pixels the page takes (PNG, JPEG, GIF, BMP, WebP, ' +
                  'AVIF); the default texture runs\n'],
];
for (const [name, line] of hostileFiles) {
  test(`${engine}: ${name} is refused in one line, the memory and the column as they were`, async () => {
    await openRunning();
    // The waits between the browser's animation frames from now on, and
    // when the run ended for the refusal. The next run's start is the page's
    // start again, not the file's doing: only the waits that began before the
    // run ended count against the file.
    await tab.run(() => {
      window.frameWaits = [];
      window.runEnded = Infinity;
      let last = performance.now();
      const frame = (now) => {
        window.frameWaits.push([last, now - last]);
        last = now;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      new MutationObserver(() => {
        if (document.body.dataset.state !== 'running') window.runEnded = Math.min(window.runEnded, performance.now());
      }).observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
    });
    await sleep(300);
    const before = treeMegabytes(browser.pid);
    const memory = memorySampler(browser.pid);
    assert.equal(await give(path.join(work, name)), line);
    await sleep(500);
    const rise = memory.stop() - before;
    const { stall, withRestart } = await tab.run(() => {
      const longest = (waits) => Math.max(0, ...waits.map(([, wait]) => wait));
      return { stall: longest(window.frameWaits.filter(([start]) => start < window.runEnded)),
               withRestart: longest(window.frameWaits) };
    });
    console.log(`${engine} ${name}: memory rose ${rise.toFixed(0)} MB at most; the longest frame ${stall.toFixed(1)} ms ` +
                `until the run ended, ${withRestart.toFixed(1)} ms with the next run's start`);
    assert.ok(rise < 300, `the browser's memory rose by ${rise.toFixed(0)} MB`);
    assert.ok(stall < 100, `the column stalled for ${stall.toFixed(1)} ms`);
    assert.equal(await tab.run(() => document.getElementById('download').hidden), true, 'no texture is offered');
  });
}
