// The frame tool built for node draws the native tool's frames, index for
// index and palette for palette, over a table of times from the first frame
// to past 2^40 ticks, with the default texture and with one of 256 random
// colours.
//
//   node --test tests/web/frames.test.js   with WEB_BUILD and NATIVE_BUILD set.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { readPalettePng, writeRandomTexture } = require('./palette_png.js');
const { times } = require('./frame_times.js');

const webBuild = path.resolve(process.env.WEB_BUILD || 'build-web');
const nativeBuild = path.resolve(process.env.NATIVE_BUILD || 'build');
const assets = path.resolve(__dirname, '..', '..', 'assets');

let work;
before(() => { work = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-frames-')); });
after(() => fs.rmSync(work, { recursive: true, force: true }));

const textures = [
  ['the default texture', (file) => fs.copyFileSync(path.join(assets, 'texture.png'), file)],
  ['a texture of 256 random colours', writeRandomTexture],
];
for (const [name, make] of textures) {
  test(`frames of node's vormistale-shot equal the native tool's: ${name}`, () => {
    const folder = fs.mkdtempSync(path.join(work, 'texture-'));
    make(path.join(folder, 'texture.png'));
    const differing = [];
    for (const t of times) {
      execFileSync(path.join(nativeBuild, 'vormistale-shot'), [String(t), 'native.png'], { cwd: folder });
      execFileSync('node', [path.join(webBuild, 'vormistale-shot.js'), String(t), 'web.png'], { cwd: folder });
      const native = readPalettePng(path.join(folder, 'native.png'));
      const web = readPalettePng(path.join(folder, 'web.png'));
      assert.ok(native.indices.some((index) => index !== 0), `the column is in the frame at t = ${t}`);
      assert.deepEqual(web.palette, native.palette, `palette at t = ${t}`);
      let pixels = 0;
      for (let i = 0; i < native.indices.length; ++i) if (web.indices[i] !== native.indices[i]) ++pixels;
      if (pixels) differing.push(`t = ${t}: ${pixels} pixels`);
    }
    assert.deepEqual(differing, [], 'frames that differ from the native ones');
  });
}
