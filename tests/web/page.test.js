// The page in a real browser (Debian's chromium, headless): opened from disk
// and from a static server, animating, ended by a key or a click but not by a
// modifier alone, the closing report as the console prints it and readable on
// a phone, still frames equal to the native tool's, opened or typed in, and a
// file that is no picture refused in one line. (Photos: photo.test.js.)
//
//   node --test tests/web/page.test.js   with WEB_BUILD (build-web) and
//   NATIVE_BUILD (a native build with vormistale and vormistale-shot) set.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { launchChromium, countPageCalls } = require('./browser.js');
const { openPage, waitForState, controlsShown, canvasPixels, pixelsDifferingFromNative, waitForNativeFrame } = require('./demo_page.js');
const { readPalettePng, writeRandomTexture } = require('./palette_png.js');

const webBuild = path.resolve(process.env.WEB_BUILD || 'build-web');
const nativeBuild = path.resolve(process.env.NATIVE_BUILD || 'build');
const pageFile = path.join(webBuild, 'vormistale.html');
const assets = path.resolve(__dirname, '..', '..', 'assets');
const defaultTexture = path.join(assets, 'texture.png');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let browser, server, serverAddress, work;
const served = [];  // the addresses the browser asked the server for

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-page-'));
  browser = await launchChromium(webBuild);
  server = http.createServer((request, response) => {
    served.push(request.url);
    if (request.url.split('#')[0] !== '/vormistale.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(fs.readFileSync(pageFile));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  serverAddress = `http://127.0.0.1:${server.address().port}/vormistale.html`;
});

after(async () => {
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.close(resolve));
  fs.rmSync(work, { recursive: true, force: true });
});

const state = (page) => page.evaluate(() => document.body.dataset.state);
const consoleText = (page) => page.evaluate(() => page.console.text());
function litPixels(rgba) {
  let lit = 0;
  for (let i = 0; i < rgba.length; i += 4) if (rgba[i] | rgba[i + 1] | rgba[i + 2]) ++lit;
  return lit;
}

// The demo's own report lines 1 to 7, from the native program (no frame drawn).
function nativeBanner() {
  const run = spawnSync(path.join(nativeBuild, 'vormistale'), { cwd: assets, input: '', encoding: 'utf8',
                                                                 env: { PATH: process.env.PATH } });
  const lines = run.stdout.split('\n');
  assert.equal(lines[7], '0 frames per second.');
  return lines.slice(0, 7).join('\n') + '\n';
}

async function assertAnimates(page) {
  await waitForState(page, 'running');
  await sleep(1000);
  const first = await canvasPixels(page);
  assert.ok(litPixels(first) > 5000, `the column is on the canvas (${litPixels(first)} lit pixels)`);
  await sleep(300);
  const later = await canvasPixels(page);
  assert.notDeepEqual(later, first, 'a moment later the canvas shows another frame');
}

for (const [where, address] of [['from disk (file://)', () => 'file://' + pageFile],
                                ['from a static server on 127.0.0.1', () => serverAddress]]) {
  test(`the page ${where} shows the column animating on a 4:3 sharp canvas`, async () => {
    const page = await openPage(browser, address());
    assert.equal(await page.title(), 'Vormistale');
    await assertAnimates(page);
    const look = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const box = canvas.getBoundingClientRect();
      return { width: canvas.width, height: canvas.height, aspect: box.width / box.height,
               rendering: getComputedStyle(canvas).imageRendering,
               background: getComputedStyle(document.body).backgroundColor };
    });
    assert.deepEqual([look.width, look.height], [320, 200]);
    assert.ok(Math.abs(look.aspect - 4 / 3) < 0.01, `aspect ${look.aspect}`);
    assert.equal(look.rendering, 'pixelated');
    assert.equal(look.background, 'rgb(0, 0, 0)');
    await page.screenshot({ path: path.join(work, 'running.png') });
    assert.deepEqual(page.errors, []);
    await page.close();
    assert.ok(served.every((url) => url === '/vormistale.html'), `asked of the server: ${served}`);
  });
}

test('a key ends the run with the eight report lines as the console prints them; another starts a new run', async () => {
  const page = await openPage(browser, 'file://' + pageFile);
  await waitForState(page, 'running');
  await sleep(4000);
  await page.keyboard.press('KeyX');
  await waitForState(page, 'report', 2);
  const text = await consoleText(page);
  const banner = nativeBanner();
  assert.ok(text.startsWith(banner), `report banner:\n${text}`);
  const last = text.slice(banner.length);
  const match = /^(\d+\.\d+) frames per second\.\n$/.exec(last);
  assert.ok(match, `line 8: ${JSON.stringify(last)}`);
  const rate = Number(match[1]);
  assert.ok(rate >= 69.4 && rate <= 70.8, `frame rate ${rate}`);
  assert.ok(await page.$eval('#hint-report', (hint) => hint.offsetHeight > 0), 'a hint under the report');
  await page.keyboard.press('Space');
  await waitForState(page, 'running', 2);
  assert.equal(await consoleText(page), '', 'a new run starts with an empty console');
  await page.close();
});

// What the running page asks of the browser: a picture converted and put at
// most once an animation frame (the demo still draws every refresh, as the
// rate above shows), and sleeps on timers with no messages posted to wake it,
// one a frame (to the retrace: the page takes each refresh itself).
test('the running page puts at most one picture an animation frame and posts no messages', async () => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(countPageCalls);
  await page.evaluateOnNewDocument(() => {
    window.pageCalls.frames = 0;
    const frame = () => { window.pageCalls.frames++; requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
  });
  await page.goto('file://' + pageFile);
  await waitForState(page, 'running');
  await sleep(500);
  const before = await page.evaluate(() => ({ ...window.pageCalls }));
  await sleep(2000);
  const after = await page.evaluate(() => ({ ...window.pageCalls }));
  const [puts, frames, posts, timers] = ['puts', 'frames', 'posts', 'timers'].map((k) => after[k] - before[k]);
  assert.ok(frames >= 60, `${frames} animation frames in 2 s`);
  assert.ok(puts <= frames + 1, `${puts} pictures put in ${frames} animation frames`);
  assert.ok(puts >= frames * 0.9, `a new picture nearly every animation frame: ${puts} in ${frames}`);
  assert.equal(posts, 0, 'messages posted in 2 s');
  assert.ok(timers <= 2 * 80, `${timers} timers in 2 s, some 70 a second`);
  await page.close();
});

test('a modifier key alone does not end the run; a click does', async () => {
  const page = await openPage(browser, 'file://' + pageFile);
  await waitForState(page, 'running');
  for (const key of ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock']) await page.keyboard.press(key);
  await sleep(800);
  assert.equal(await state(page), 'running');
  await page.mouse.click(400, 300);
  await waitForState(page, 'report', 2);
  assert.match(await consoleText(page), /\n\d+(\.\d+)? frames per second\.\n$/);
  await page.close();
});

test('a tap ends the run, for machines without a keyboard', async () => {
  const page = await openPage(browser, 'file://' + pageFile);
  await page.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
  await waitForState(page, 'running');
  await page.touchscreen.tap(400, 300);
  await waitForState(page, 'report', 2);
  assert.match(await consoleText(page), /\n\d+(\.\d+)? frames per second\.\n$/);
  await page.close();
});

test('#t=31456 shows exactly the native frame 31456 in the colours the VGA shows', async () => {
  const page = await openPage(browser, 'file://' + pageFile + '#t=31456');
  await waitForState(page, 'still');
  const { differing, pixels } = await pixelsDifferingFromNative(page, nativeBuild, defaultTexture, 31456);
  assert.equal(differing, 0, 'pixels that differ from the native frame');
  await sleep(300);
  assert.deepEqual(await canvasPixels(page), pixels, 'a still frame does not animate');
  assert.ok(await page.$eval('#hint-still', (hint) => hint.offsetHeight > 0), 'a hint says what starts the run');
  await page.keyboard.press('KeyX');
  await waitForState(page, 'running', 2);
  await page.close();
});

test('a #t= typed into the running page shows that frame at once; a tap starts the run again', async () => {
  const page = await openPage(browser, 'file://' + pageFile);
  await page.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
  await waitForState(page, 'running');
  await page.evaluate(() => { window.sameDocument = true; location.hash = '#t=2386360'; });
  await waitForState(page, 'still', 3);
  assert.equal((await pixelsDifferingFromNative(page, nativeBuild, defaultTexture, 2386360)).differing, 0,
               'pixels that differ from the native frame');
  await page.evaluate(() => { location.hash = '#t=31456'; });
  await page.waitForFunction(() => document.body.dataset.pictures > 2, { timeout: 3000 });
  await waitForState(page, 'still', 3);
  assert.equal(await waitForNativeFrame(page, nativeBuild, defaultTexture, 31456), 0,
               'pixels that differ from the second native frame');
  assert.equal(await page.evaluate(() => window.sameDocument), true, 'the page was not loaded again');
  await page.touchscreen.tap(400, 300);
  await waitForState(page, 'running', 2);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('on a phone the report reads at 12 px or more, within the screen\'s width, with the hint under it', async () => {
  const page = await openPage(browser, 'file://' + pageFile);
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  await waitForState(page, 'running');
  await page.touchscreen.tap(195, 400);
  await waitForState(page, 'report', 2);
  const look = await page.evaluate(() => {
    const text = document.getElementById('console');
    const glyph = document.createRange();
    glyph.setStart(text.firstChild, text.textContent.indexOf('V'));
    glyph.setEnd(text.firstChild, text.textContent.indexOf('V') + 1);
    const hint = document.getElementById('hint-report');
    const lines = document.createRange();
    lines.selectNodeContents(text);
    return { fontSize: parseFloat(getComputedStyle(text).fontSize), glyph: glyph.getBoundingClientRect().toJSON(),
             scrollWidth: text.scrollWidth, clientWidth: text.clientWidth, textBottom: lines.getBoundingClientRect().bottom,
             hint: hint.getBoundingClientRect().toJSON(), hintText: hint.textContent, viewport: innerWidth };
  });
  assert.equal(look.viewport, 390);
  assert.ok(look.fontSize >= 12, `font size ${look.fontSize} px`);
  assert.ok(look.glyph.height >= 12, `a glyph's box is ${look.glyph.height} px high`);
  assert.ok(look.scrollWidth <= look.clientWidth, `lines of ${look.scrollWidth} px in ${look.clientWidth} px`);
  assert.ok(look.hint.height > 0 && look.hint.top >= look.textBottom, `hint at ${look.hint.top}, text ends at ${look.textBottom}`);
  assert.match(look.hintText, /key, click or tap/);
  assert.match(await consoleText(page), /\n\d+(\.\d+)? frames per second\.\n$/, 'the hint is no line of the report');
  await page.screenshot({ path: path.join(work, 'phone-report.png') });
  await page.close();
});

// A 6-bit colour register level as the VGA shows it in 8 bits.
const shownLevel = (level8) => Math.floor(((level8 >> 2) * 255 + 31) / 63);
// Canvas pixels in none of the palette's colours as the VGA shows them.
function foreignPixels(pixels, palette) {
  const colours = new Set(palette.map((c) => c.map(shownLevel).join()));
  let foreign = 0;
  for (let i = 0; i < pixels.length; i += 4) if (!colours.has(`${pixels[i]},${pixels[i + 1]},${pixels[i + 2]}`)) ++foreign;
  return foreign;
}
async function dropFile(page, name, content) {
  await page.evaluate((bytes, fileName) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], fileName, { type: 'image/png' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, Array.from(content), name);
}

const brokenFiles = [
  ['a PNG cut short', () => fs.readFileSync(defaultTexture).subarray(0, 300), 'broken.png: the file is cut short'],
  ['a text file', () => Buffer.from('hello, not a png at all\n'),
   'broken.png: not a picture the page takes (PNG, JPEG, GIF, BMP, WebP, AVIF)'],
];
for (const [what, bytes, said] of brokenFiles) {
  test(`a dropped file that is no picture (${what}): one line says so, and the default texture runs again`, async () => {
    const page = await openPage(browser, 'file://' + pageFile);
    await waitForState(page, 'running');
    const own = path.join(work, 'own.png');
    writeRandomTexture(own);
    const pictures = await page.evaluate(() => Number(document.body.dataset.pictures));
    await dropFile(page, 'own.png', fs.readFileSync(own));
    await page.waitForFunction((n) => Number(document.body.dataset.pictures) > n, { timeout: 3000 }, pictures);
    await dropFile(page, 'broken.png', bytes());
    await page.waitForFunction(() => document.body.dataset.state === 'running' && page.console.text().length > 0,
                               { timeout: 5000 });
    assert.equal(await consoleText(page), `${said}; the default texture runs\n`);
    await assertAnimates(page);
    assert.equal(foreignPixels(await canvasPixels(page), readPalettePng(defaultTexture).palette), 0,
                 'pixels in colours the default texture does not have');
    await page.close();
  });
}

// Two ways a user's own texture arrives: picked with the button, or dropped on the page.
const giveTexture = {
  'picked with the button': async (page, file) => {
    await controlsShown(page);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('.controls label')]);
    await chooser.accept([file]);
  },
  'dropped on the page': (page, file) => dropFile(page, 'mine.png', fs.readFileSync(file)),
};
for (const [how, give] of Object.entries(giveTexture)) {
  test(`a texture ${how} runs as it is, in its own colours, with nothing said and the native frames`, async () => {
    const file = path.join(work, 'random.png');
    const palette = writeRandomTexture(file);
    const page = await openPage(browser, 'file://' + pageFile);
    await waitForState(page, 'running');
    const pictures = await page.evaluate(() => Number(document.body.dataset.pictures));
    await give(page, file);
    await page.waitForFunction((n) => Number(document.body.dataset.pictures) > n, { timeout: 3000 }, pictures);
    await waitForState(page, 'running');
    await sleep(500);
    assert.equal(await consoleText(page), '');
    assert.equal(foreignPixels(await canvasPixels(page), palette), 0, 'pixels in colours the texture does not have');
    await assertAnimates(page);
    assert.equal(await page.$eval('#download', (link) => link.hidden), true, 'no texture was made, none is offered');
    await page.evaluate(() => { location.hash = '#t=31456'; });
    await waitForState(page, 'still', 3);
    assert.equal((await pixelsDifferingFromNative(page, nativeBuild, file, 31456)).differing, 0,
                 'pixels that differ from the native frame');
    await page.close();
  });
}

// Full screen comes and goes the same way: a double-click on the picture, or the button.
const toggleFullScreen = {
  'a double-click': (page) => page.mouse.click(400, 300, { clickCount: 2 }),
  'the full screen button': async (page) => { await controlsShown(page); await page.click('#fullscreen'); },
};
for (const [how, toggle] of Object.entries(toggleFullScreen)) {
  test(`${how} enters full screen with the picture 4:3 and leaves it again, the run going on`, async () => {
    const page = await openPage(browser, 'file://' + pageFile);
    await waitForState(page, 'running');
    await toggle(page);
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 2000 });
    const aspect = await page.evaluate(() => {
      const box = document.getElementById('picture').getBoundingClientRect();
      return box.width / box.height;
    });
    assert.ok(Math.abs(aspect - 4 / 3) < 0.01, `aspect ${aspect}`);
    await sleep(500);
    assert.equal(await state(page), 'running', `${how} does not end the run`);
    await toggle(page);
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 2000 });
    await sleep(500);
    assert.equal(await state(page), 'running', `${how} out of full screen does not end the run`);
    await page.close();
  });
}

// The contrast of two sRGB colours, as WCAG measures it.
function contrast(a, b) {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((v) => { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// At rest (nothing hovered or focused), over the page's black: each control's
// text against its face, and the hint against the black, with the controls'
// opacity; each control's size, and the room between them.
async function controlsAtRest(page) {
  await page.mouse.move(5, 5);
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  return page.evaluate(() => {
    const rgb = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
    const controls = document.querySelector('.controls');
    // Headless chromium says it has no hover, as a phone: at rest under a
    // mouse the controls have the opacity of their own rule.
    const rule = [...document.styleSheets[0].cssRules].find((r) => r.selectorText === '.controls');
    const opacity = Math.min(Number(getComputedStyle(controls).opacity), Number(rule.style.opacity));
    const shown = [...controls.querySelectorAll('button, label, select, summary')].filter((e) => e.offsetWidth > 0);
    const boxes = shown.map((e) => e.getBoundingClientRect());
    return {
      opacity,
      controls: shown.map((e, i) => ({ name: e.textContent.trim() || e.id, color: rgb(getComputedStyle(e).color),
                                       face: rgb(getComputedStyle(e).backgroundColor), width: boxes[i].width,
                                       height: boxes[i].height })),
      hint: rgb(getComputedStyle(document.getElementById('hint-still')).color),
      fullscreen: !document.getElementById('fullscreen').hidden,
    };
  });
}
const dimmed = (rgb, opacity) => rgb.map((v) => v * opacity);

test('the controls read at 4.5:1 or more at rest, 24 px square or more; on a phone at full strength and 44 px', async () => {
  for (const [what, viewport, least] of [['a desktop', { width: 800, height: 600 }, 24],
                                           ['a phone', { width: 390, height: 844, hasTouch: true, isMobile: true,
                                                         deviceScaleFactor: 3 }, 44]]) {
    const page = await openPage(browser, 'file://' + pageFile + '#t=31456');
    await page.setViewport(viewport);
    await waitForState(page, 'still');
    await controlsShown(page);
    const look = await controlsAtRest(page);
    if (least === 44) {
      assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.controls')).opacity), '1',
                   'a phone has no hover to bring the controls up');
    }
    assert.ok(look.fullscreen, 'full screen is offered where the browser has it');
    for (const control of look.controls) {
      const ratio = contrast(dimmed(control.color, look.opacity), dimmed(control.face, look.opacity));
      assert.ok(ratio >= 4.5, `${what}: ${control.name} at ${ratio.toFixed(2)}:1`);
      assert.ok(control.width >= least && control.height >= least,
                `${what}: ${control.name} is ${control.width} x ${control.height} px`);
    }
    assert.ok(contrast(look.hint, [0, 0, 0]) >= 4.5, `${what}: the hint at ${contrast(look.hint, [0, 0, 0])}:1`);
    await page.screenshot({ path: path.join(work, `controls-${least}.png`) });
    await page.close();
  }
});

// What an older browser lacks, taken away before the page's scripts run.
const missingFeatures = {
  'element full screen': () => {
    delete Element.prototype.requestFullscreen;
    delete Element.prototype.webkitRequestFullscreen;
  },
  'unprefixed full screen': () => {
    delete Element.prototype.requestFullscreen;
    delete Document.prototype.exitFullscreen;
  },
  'DecompressionStream': () => { delete window.DecompressionStream; },
};

// The page opened in a browser that lacks a feature, with the errors it throws.
async function pageWithout(feature) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument(feature);
  await page.goto('file://' + pageFile);
  return { page, errors };
}

test('without element full screen no button is offered, and a double-click does nothing and throws nothing', async () => {
  const { page, errors } = await pageWithout(missingFeatures['element full screen']);
  await waitForState(page, 'running');
  await controlsShown(page);
  assert.equal(await page.$eval('#fullscreen', (button) => button.offsetWidth), 0, 'the full screen button is hidden');
  await page.mouse.click(400, 300, { clickCount: 2 });
  await sleep(500);
  assert.equal(await state(page), 'running');
  assert.deepEqual(errors, []);
  await page.close();
});

test('with full screen only as older Safari names it, the button enters and leaves full screen', async () => {
  const { page, errors } = await pageWithout(missingFeatures['unprefixed full screen']);
  await waitForState(page, 'running');
  await controlsShown(page);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.webkitFullscreenElement, { timeout: 2000 });
  await page.click('#fullscreen');
  await page.waitForFunction(() => !document.webkitFullscreenElement, { timeout: 2000 });
  assert.equal(await state(page), 'running');
  assert.deepEqual(errors, []);
  await page.close();
});

test('without DecompressionStream the page says in one line why the demo cannot start', async () => {
  const { page, errors } = await pageWithout(missingFeatures.DecompressionStream);
  await page.waitForFunction(() => page.console.text().length > 0, { timeout: 5000 });
  await sleep(300);
  assert.equal(await consoleText(page), 'The demo cannot start in this browser: it has no DecompressionStream\n');
  assert.deepEqual(errors, []);
  await page.close();
});
