// The page's clip button in Debian's chromium: the GIF the same bytes as
// vormistale-shot --gif of the same texture, length and start; the MP4 (the
// browser's H.264 encoder) with the demo's frame count and frame times,
// exactly, and its frames, decoded by ffmpeg, the native tool's pictures in
// sharp blocks within the codec's error; the column running on meanwhile.
//
//   node --test tests/web/clip.test.js   with WEB_BUILD and NATIVE_BUILD set.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchChromium } = require('./browser.js');
const { openPage, waitForState, controlsShown } = require('./demo_page.js');

const webBuild = path.resolve(process.env.WEB_BUILD || 'build-web');
const nativeBuild = path.resolve(process.env.NATIVE_BUILD || 'build');
const source = path.resolve(__dirname, '..', '..');
const pageFile = path.join(webBuild, 'vormistale.html');
const shot = path.join(nativeBuild, 'vormistale-shot');

let browser, page, work;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-clip-'));
  fs.copyFileSync(path.join(source, 'assets', 'texture.png'), path.join(work, 'texture.png'));
  browser = await launchChromium(webBuild);
  page = await openPage(browser, 'file://' + pageFile);
  await waitForState(page, 'running');
  await controlsShown(page);
});

after(async () => {
  if (browser) await browser.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// Asks for a clip of `kind` and `seconds` as a person does, and waits for it:
// its download name, its bytes, the pictures the column showed meanwhile
// and the status line at the end.
async function clipOf(kind, seconds) {
  await page.select('#clip-kind', kind);
  await page.select('#clip-length', String(seconds * 100));
  await page.evaluate(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    if (!window.clipPutsCounted) {
      window.clipPutsCounted = true;
      CanvasRenderingContext2D.prototype.putImageData = function (...a) { window.clipPuts++; return put.apply(this, a); };
    }
    window.clipPuts = 0;
  });
  const oldHref = await page.$eval('#clip-download', (a) => a.href);
  await page.click('#clip');
  await page.waitForFunction((old) => { const a = document.getElementById('clip-download'); return !a.hidden && a.href && a.href !== old; },
                             { timeout: 60000 }, oldHref);
  return page.evaluate(async () => {
    const link = document.getElementById('clip-download');
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return { name: link.download, bytes: Array.from(bytes), puts: window.clipPuts,
             status: document.getElementById('clip-status').textContent, state: document.body.dataset.state };
  });
}

test('the GIF is byte for byte what vormistale-shot --gif makes of the same texture, length and start', async () => {
  const clip = await clipOf('gif', 3);
  const named = /^vormistale-3s-from-(\d+)\.gif$/.exec(clip.name);
  assert.ok(named, `the download says what it is: ${clip.name}`);
  const from = named[1];
  execFileSync(shot, ['--gif', '3', 'native.gif', '--from', from], { cwd: work });
  const native = fs.readFileSync(path.join(work, 'native.gif'));
  assert.equal(clip.bytes.length, native.length, 'as long as the native GIF');
  assert.ok(Buffer.from(clip.bytes).equals(native), 'the same bytes');
  assert.equal(clip.state, 'running', 'the column ran on');
  assert.ok(clip.puts > 10, `the column was drawn meanwhile (${clip.puts} pictures)`);
  assert.match(clip.status, /vormistale-3s-from-\d+\.gif, 150 frames/);
});

// frame k at k x 1796 / 125875 s; the MP4 keeps them in its time base of 1/125875 s
function ffprobeFrameTimes(file) {
  const out = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'frame=pts',
                                       '-of', 'default=nw=1', file], { encoding: 'utf8' });
  return out.split('\n').filter((l) => l.startsWith('pts=')).map((l) => Number(l.slice(4)));
}

test('the MP4 has the demo\'s frames at their exact times, each the native picture within the codec\'s error', async (t) => {
  const supported = await page.evaluate(() => !document.querySelector('#clip-kind option[value="mp4"]').disabled);
  if (!supported) return t.skip('this chromium has no WebCodecs video encoder');
  const clip = await clipOf('mp4', 3);
  const named = /^vormistale-3s-from-(\d+)-1440x1080\.mp4$/.exec(clip.name);
  assert.ok(named, `the download says what it is: ${clip.name} (${clip.status})`);
  const from = Number(named[1]);
  const file = path.join(work, 'page.mp4');
  fs.writeFileSync(file, Buffer.from(clip.bytes));
  const stream = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries',
                                          'stream=codec_name,width,height,time_base', '-of', 'csv=p=0', file],
                              { encoding: 'utf8' }).trim();
  assert.equal(stream, 'h264,1440,1080,1/125875');
  const times = ffprobeFrameTimes(file);
  const frames = Math.ceil(300 * 125875 / 179600);
  assert.equal(times.length, frames, `${frames} frames`);
  assert.deepEqual(times, Array.from({ length: frames }, (_, k) => k * 1796), 'frame k at k x 1796 / 125875 s');
  assert.equal(clip.state, 'running', 'the column ran on');
  // One frame against the native tool's picture of its time and of the one before.
  const k = 100;
  const ticks = (j) => from + Math.floor(j * 359200 * 1193180 / 25175000);
  execFileSync(shot, [String(ticks(k)), 'own.png'], { cwd: work });
  execFileSync(shot, [String(ticks(k - 1)), 'before.png'], { cwd: work });
  const match = (png) => execFileSync('python3', [path.join(source, 'tests/e2e/lib/video_frame_match.py'), file,
                                                  String(k), path.join(work, png)], { encoding: 'utf8' }).trim().split(' ').map(Number);
  const [mean, , far] = match('own.png');
  const [, , farBefore] = match('before.png');
  assert.ok(mean < 4, `frame ${k} within the codec's error of its picture (mean difference ${mean} of 255)`);
  assert.ok(2 * far < farBefore, `frame ${k} is its own picture, not the one before (far off: ${far} against ${farBefore})`);
});

test('without WebCodecs the clip is the GIF alone, and one line says why', async () => {
  const bare = await browser.newPage();
  try {
    await bare.evaluateOnNewDocument(() => { delete window.VideoEncoder; delete window.VideoFrame; });
    await bare.goto('file://' + pageFile);
    await waitForState(bare, 'running');
    await controlsShown(bare);
    const choice = await bare.evaluate(() => {
      const kind = document.getElementById('clip-kind');
      return { value: kind.value, mp4: kind.querySelector('option[value="mp4"]').disabled };
    });
    assert.deepEqual(choice, { value: 'gif', mp4: true }, 'MP4 is not offered');
    await bare.select('#clip-length', '300');
    await bare.click('#clip');
    await bare.waitForFunction(() => !document.getElementById('clip-download').hidden, { timeout: 60000 });
    const said = await bare.evaluate(() => ({ name: document.getElementById('clip-download').download,
                                              status: document.getElementById('clip-status').textContent }));
    assert.match(said.name, /^vormistale-3s-from-\d+\.gif$/);
    assert.match(said.status, /^clip: vormistale-3s-from-\d+\.gif, 150 frames in [\d.]+ s \(GIF only: this browser has no WebCodecs video encoder\)$/);
  } finally {
    await bare.close();
  }
});
