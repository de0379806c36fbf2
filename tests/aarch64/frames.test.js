// The frame tool built for aarch64 (tools/build-aarch64.sh), run through
// qemu-user, draws the native tool's frames, index for index and palette for
// palette: at the times the WebAssembly build is compared at, at the largest
// and the most negative tick counts, over 5 seconds of consecutive frames from
// time 0, and in a clip of consecutive frames that ends at the largest tick
// count; with the default texture and with one of 256 random colours. And the
// demo built beside it runs there: headless, it ends at once with its report.
// Built without FFmpeg's libraries, the tool says it has no --video.
//
//   node --test tests/aarch64/frames.test.js   with AARCH64_BUILD and NATIVE_BUILD set.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const { promisify } = require('node:util');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { readPalettePng, writeRandomTexture } = require('../web/palette_png.js');
const { second, times: webTimes } = require('../web/frame_times.js');

const armBuild = path.resolve(process.env.AARCH64_BUILD || 'build-aarch64');
const nativeBuild = path.resolve(process.env.NATIVE_BUILD || 'build');
const assets = path.resolve(__dirname, '..', '..', 'assets');
const run = promisify(execFile);

const largest = 2n ** 63n - 1n;
const times = [...webTimes.map(BigInt), 2n ** 52n, 2n ** 53n + 1n, 2n ** 62n + 12345n, largest - 17025n, largest - 1n,
               largest, -1n, -(2n ** 63n)];
const seriesFrames = 350, seriesFps = 70;  // 5 seconds from time 0
const clipSeconds = 2;                     // ends at the largest tick count

// The same command line to both tools, in the same folder, at the same time;
// each writes its own file, named by the build.
async function bothTools(folder, args) {
  const native = run(path.join(nativeBuild, 'vormistale-shot'), args('native'), { cwd: folder });
  const arm = run('qemu-aarch64', ['-L', '/usr/aarch64-linux-gnu', path.join(armBuild, 'vormistale-shot'), ...args('arm')],
                  { cwd: folder });
  await Promise.all([native, arm]);
}

// What differs between two PNG frames: null, or how many pixels (or "palette").
function difference(nativeFile, armFile) {
  const native = readPalettePng(nativeFile), arm = readPalettePng(armFile);
  assert.ok(native.indices.some((index) => index !== 0), `the column is in ${nativeFile}`);
  if (JSON.stringify(arm.palette) !== JSON.stringify(native.palette)) return 'palette';
  let pixels = 0;
  for (let i = 0; i < native.indices.length; ++i) if (arm.indices[i] !== native.indices[i]) ++pixels;
  return pixels ? `${pixels} pixels` : null;
}

let work;
before(() => { work = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-aarch64-')); });
after(() => fs.rmSync(work, { recursive: true, force: true }));

const textures = [
  ['the default texture', (file) => fs.copyFileSync(path.join(assets, 'texture.png'), file)],
  ['a texture of 256 random colours', writeRandomTexture],
];
for (const [name, make] of textures) {
  test(`frames of the aarch64 vormistale-shot equal the native tool's: ${name}`, async () => {
    const folder = fs.mkdtempSync(path.join(work, 'texture-'));
    make(path.join(folder, 'texture.png'));
    const differing = [];

    await Promise.all(times.map((t) => bothTools(folder, (build) => [String(t), `${build}-${t}.png`])));
    for (const t of times) {
      const why = difference(path.join(folder, `native-${t}.png`), path.join(folder, `arm-${t}.png`));
      if (why) differing.push(`t = ${t}: ${why}`);
    }

    await bothTools(folder, (build) => ['--frames', String(seriesFrames), '--fps', String(seriesFps), `${build}-series`]);
    for (let i = 0; i < seriesFrames; ++i) {
      const file = `frame-${String(i).padStart(5, '0')}.png`;
      const why = difference(path.join(folder, 'native-series', file), path.join(folder, 'arm-series', file));
      if (why) differing.push(`frame ${i} of ${seriesFps} a second: ${why}`);
    }

    // The clip's frames, coded the same way from the same indices, are the same bytes.
    const from = largest - BigInt(clipSeconds * second);
    await bothTools(folder, (build) => ['--gif', String(clipSeconds), '--from', String(from), `${build}-end.gif`]);
    const nativeClip = fs.readFileSync(path.join(folder, 'native-end.gif'));
    const armClip = fs.readFileSync(path.join(folder, 'arm-end.gif'));
    assert.ok(nativeClip.length > 100000, 'the clip holds its frames');
    if (!armClip.equals(nativeClip)) differing.push(`the clip of ${clipSeconds} seconds to the largest tick count`);

    assert.deepEqual(differing, [], 'frames that differ from the native ones');
  });
}

test('the aarch64 demo runs headless: input at its end stops it at once, with its report', async () => {
  const { stdout } = await run('sh', ['-c', 'exec qemu-aarch64 -L /usr/aarch64-linux-gnu "$0" </dev/null',
                                      path.join(armBuild, 'vormistale')], { cwd: assets });
  assert.match(stdout, /V O R M I S T A L E/);
  assert.match(stdout, /^0 frames per second\.$/m);
});

// Built without FFmpeg's libraries (the cross build has none), the tool has
// no --video: its --help says so, and asking for one is refused in one line.
test('the aarch64 vormistale-shot, built without FFmpeg, says it has no --video', async () => {
  const tool = ['-L', '/usr/aarch64-linux-gnu', path.join(armBuild, 'vormistale-shot')];
  const help = await run('qemu-aarch64', [...tool, '--help']);
  assert.match(help.stdout, /--video, MP4, WebM and Matroska files: not in this build/);
  assert.doesNotMatch(help.stdout, /--video SECONDS OUT/);
  const folder = fs.mkdtempSync(path.join(work, 'video-'));
  const refused = await run('qemu-aarch64', [...tool, '--video', '1', 'clip.mp4'], { cwd: folder })
    .then(() => ({ code: 0 }), (error) => error);
  assert.equal(refused.code, 2);
  assert.equal(refused.stderr, "vormistale-shot: --video: this build has no video files (it was made without FFmpeg's libraries)\n");
  assert.deepEqual(fs.readdirSync(folder), [], 'no file left');
});
