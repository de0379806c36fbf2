// Pictures of the kinds people bring, dropped on the page in Debian's
// chromium: each made into a texture by the texture maker built to
// WebAssembly, byte for byte what the native vormistale-texture makes of the
// same decoded pixels; the column in the picture's colours, the right way up;
// the texture.png the page offers drawing natively the very frame the page
// draws with it.
//
//   node --test tests/web/photo.test.js   with WEB_BUILD and NATIVE_BUILD set.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchChromium } = require('./browser.js');
const { openPage, waitForState, controlsShown, pixelsDifferingFromNative } = require('./demo_page.js');
const { readPalettePng, writeRgbaPng } = require('./palette_png.js');

const webBuild = path.resolve(process.env.WEB_BUILD || 'build-web');
const nativeBuild = path.resolve(process.env.NATIVE_BUILD || 'build');
const pageFile = path.join(webBuild, 'vormistale.html');

let browser, work;

// A picture of four coloured quarters, grainy as a photo is, 96 x 64 as
// shown: red top left, green top right, blue bottom left, yellow bottom right.
// Each kind stores it its own way; the JPEG stores it turned a quarter left,
// with an EXIF orientation (6: turn it a quarter right to show it) as a
// camera held upright writes it.
const kinds = [
  ['a JPEG with an EXIF orientation', 'photo.jpg', ['-rotate', '-90', '-quality', '92']],
  ['a 16-bit RGBA PNG', 'deep.png', ['-alpha', 'on', '-depth', '16', 'PNG64:']],
  ['a GIF', 'flat.gif', ['-colors', '200']],
  ['a WebP', 'photo.webp', ['-quality', '90']],
];

// An EXIF block of one tag, Orientation, put right after the JPEG's start.
function addExifOrientation(file, orientation) {
  const jpeg = fs.readFileSync(file);
  const tiff = Buffer.from([0x4D, 0x4D, 0, 0x2A, 0, 0, 0, 8,             // big-endian, first directory at 8
                            0, 1,                                         // one entry:
                            0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0,  // Orientation, a SHORT
                            0, 0, 0, 0]);                                 // no next directory
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const head = Buffer.from([0xFF, 0xE1, (body.length + 2) >> 8, (body.length + 2) & 0xFF]);
  fs.writeFileSync(file, Buffer.concat([jpeg.subarray(0, 2), head, body, jpeg.subarray(2)]));
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-photo-'));
  const quarters = path.join(work, 'quarters.png');
  execFileSync('convert', ['-size', '48x32', 'xc:red', 'xc:lime', '+append', '(', '-size', '48x32', 'xc:blue',
                           'xc:yellow', '+append', ')', '-append', '-seed', '7', '-attenuate', '0.3',
                           '+noise', 'Gaussian', quarters]);
  for (const [, name, options] of kinds) {
    const out = options[options.length - 1].endsWith(':') ? options.pop() + path.join(work, name) : path.join(work, name);
    execFileSync('convert', [quarters, ...options, out]);
  }
  addExifOrientation(path.join(work, 'photo.jpg'), 6);
  assert.equal(execFileSync('identify', ['-format', '%[orientation]', path.join(work, 'photo.jpg')],
                            { encoding: 'utf8' }), 'RightTop');
  browser = await launchChromium(webBuild);
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function openRunningPage() {
  const page = await openPage(browser, 'file://' + pageFile);
  await waitForState(page, 'running');
  await controlsShown(page);
  return page;
}

const madeLine = (name) => new RegExp(`^${name.replace('.', '\\.')}: made a \\d+-colour texture ` +
                                      '\\(shade error \\d+\\.\\d, plain \\d+\\.\\d\\)\\n');

// Picks the file with the page's button and waits until a new run says what was made of it.
async function giveAndWait(page, file) {
  const before = await page.evaluate(() => document.getElementById('download').href);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('.controls label')]);
  await chooser.accept([file]);
  await page.waitForFunction((old) => {
    const link = document.getElementById('download');
    return !link.hidden && link.href !== old && document.body.dataset.state === 'running' &&
           page.console.text().length > 0;
  }, { timeout: 15000 }, before);
}

// The texture the page offers for download, as a file.
async function downloaded(page, file) {
  const bytes = await page.evaluate(async () => {
    const response = await fetch(document.getElementById('download').href);
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  });
  fs.writeFileSync(file, Buffer.from(bytes));
  return fs.readFileSync(file);
}

// The pixels this browser decodes from the file, as the page's maker is given them.
async function decodedPixels(page, file) {
  const picture = await page.evaluate(async (content) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(content)]),
                                           { imageOrientation: 'from-image', premultiplyAlpha: 'none' });
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return { width: bitmap.width, height: bitmap.height, rgba: Array.from(data) };
  }, Array.from(fs.readFileSync(file)));
  return { width: picture.width, height: picture.height, rgba: Uint8Array.from(picture.rgba) };
}

// What the native tool makes of the same pixels, with the same choices.
function nativeTexture(picture, options) {
  const folder = fs.mkdtempSync(path.join(work, 'native-'));
  writeRgbaPng(path.join(folder, 'decoded.png'), picture.width, picture.height, picture.rgba);
  execFileSync(path.join(nativeBuild, 'vormistale-texture'), [...options, 'decoded.png', 'texture.png'], { cwd: folder });
  return fs.readFileSync(path.join(folder, 'texture.png'));
}

const hue = ([r, g, b]) => {
  if (r > g + 40 && r > b + 40) return 'red';
  if (g > r + 40 && g > b + 40) return 'green';
  if (b > r + 40 && b > g + 40) return 'blue';
  if (r > b + 40 && g > b + 40) return 'yellow';
  return 'other';
};

for (const [kind, name] of kinds) {
  test(`${kind}: made into the native maker's very texture, in its colours the right way up, drawn as natively`, async () => {
    const file = path.join(work, name);
    const page = await openRunningPage();
    await giveAndWait(page, file);
    assert.match(await page.evaluate(() => page.console.text()), madeLine(name));
    const texture = path.join(work, `${name}.texture.png`);
    const made = await downloaded(page, texture);
    assert.ok(made.equals(nativeTexture(await decodedPixels(page, file), [])),
              'the page made what the native vormistale-texture makes of the same pixels');

    // Covering the square cuts the sides off: the quarters meet in its middle.
    const { indices, palette } = readPalettePng(texture);
    const at = (x, y) => hue(palette[indices[y * 256 + x]]);
    assert.deepEqual([at(64, 64), at(192, 64), at(64, 192), at(192, 192)], ['red', 'green', 'blue', 'yellow']);

    await page.evaluate(() => { location.hash = '#t=31456'; });
    await waitForState(page, 'still', 5);
    const { differing, pixels } = await pixelsDifferingFromNative(page, nativeBuild, texture, 31456);
    assert.equal(differing, 0, 'pixels that differ from the native frame with the downloaded texture');
    const seen = { red: 0, green: 0, blue: 0, yellow: 0, other: 0 };
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (!(pixels[i] | pixels[i + 1] | pixels[i + 2])) continue;
      ++lit;
      ++seen[hue([pixels[i], pixels[i + 1], pixels[i + 2]])];
    }
    for (const colour of ['red', 'green', 'blue', 'yellow']) {
      assert.ok(seen[colour] > lit / 20, `the column shows ${colour} (${JSON.stringify(seen)} of ${lit} lit)`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('the page\'s stretch and tile choices make the texture vormistale-texture --fit stretch --tile makes', async () => {
  const file = path.join(work, 'photo.jpg');
  const page = await openRunningPage();
  await giveAndWait(page, file);
  const cover = await downloaded(page, path.join(work, 'cover.png'));
  const before = await page.evaluate(() => document.getElementById('download').href);
  await page.select('#fit', 'stretch');
  await page.click('#tile');
  await page.waitForFunction((old) => {
    const link = document.getElementById('download');
    return !link.hidden && link.href !== old && document.body.dataset.state === 'running';
  }, { timeout: 15000 }, before);
  const stretched = await downloaded(page, path.join(work, 'stretched.png'));
  assert.ok(!stretched.equals(cover), 'the choices change the texture');
  assert.ok(stretched.equals(nativeTexture(await decodedPixels(page, file), ['--fit', 'stretch', '--tile'])),
            'the page made what vormistale-texture --fit stretch --tile makes of the same pixels');
  await page.close();
});

// A smooth gradient is all but exact in its own colours: its palette comes
// from the search made again within the image bound's floor, in the page as
// natively.
test('a smooth two-colour gradient gets the native maker\'s very texture, its shades much closer', async () => {
  const file = path.join(work, 'gradient.png');
  // Without its gamma and chromaticity chunks, which the browser would convert its colours by.
  execFileSync('convert', ['-size', '256x256', '-define', 'gradient:angle=45', 'gradient:navy-orange', '-depth', '8',
                           '-strip', '-define', 'png:exclude-chunks=all', file]);
  const page = await openRunningPage();
  await giveAndWait(page, file);
  const said = await page.evaluate(() => page.console.text());
  const [, shade, plain] = said.match(/shade error (\d+\.\d), plain (\d+\.\d)/).map(Number);
  assert.ok(shade <= 0.6 * plain, said);
  const made = await downloaded(page, path.join(work, 'gradient.texture.png'));
  assert.ok(made.equals(nativeTexture(await decodedPixels(page, file), [])),
            'the page made what the native vormistale-texture makes of the same pixels');
  await page.close();
});
