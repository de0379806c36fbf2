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
const { readPalettePng } = require('./palette_png.js');
const { kinds, writePhotos, madeLine, downloaded, decodedPixels, nativeTexture, hue } = require('./photos.js');

const webBuild = path.resolve(process.env.WEB_BUILD || 'build-web');
const nativeBuild = path.resolve(process.env.NATIVE_BUILD || 'build');
const pageFile = path.join(webBuild, 'vormistale.html');

let browser, work;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-photo-'));
  writePhotos(work);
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

for (const [kind, name] of kinds) {
  test(`${kind}: made into the native maker's very texture, in its colours the right way up, drawn as natively`, async () => {
    const file = path.join(work, name);
    const page = await openRunningPage();
    await giveAndWait(page, file);
    assert.match(await page.evaluate(() => page.console.text()), madeLine(name));
    const texture = path.join(work, `${name}.texture.png`);
    const made = await downloaded(page, texture);
    assert.ok(made.equals(nativeTexture(nativeBuild, work, await decodedPixels(page, file), [])),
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
  assert.ok(stretched.equals(nativeTexture(nativeBuild, work, await decodedPixels(page, file), ['--fit', 'stretch', '--tile'])),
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
  assert.ok(made.equals(nativeTexture(nativeBuild, work, await decodedPixels(page, file), [])),
            'the page made what the native vormistale-texture makes of the same pixels');
  await page.close();
});
