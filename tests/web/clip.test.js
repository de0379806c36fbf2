// The page's clip button in one browser engine (ENGINE: chromium or firefox;
// see engines.js): the GIF the same bytes as vormistale-shot --gif of the
// same texture, length and start; where the browser encodes H.264, the MP4
// with the demo's frame count and exact frame times, and a frame decoded by
// ffmpeg within the codec's error of the native tool's picture in sharp
// blocks; the column running on meanwhile; and without WebCodecs the GIF
// alone, with one line that says why.
//
//   ENGINE=firefox node --test tests/web/clip.test.js   with WEB_BUILD and NATIVE_BUILD set.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchEngine } = require('./engines.js');

const engine = process.env.ENGINE || 'chromium';
const webBuild = path.resolve(process.env.WEB_BUILD || 'build-web');
const nativeBuild = path.resolve(process.env.NATIVE_BUILD || 'build');
const source = path.resolve(__dirname, '..', '..');
const pageAddress = 'file://' + path.join(webBuild, 'vormistale.html');
const shot = path.join(nativeBuild, 'vormistale-shot');

let browser, tab, work;

async function openRunningPage() {
  await tab.goto(pageAddress);
  await tab.waitFor(() => document.body.dataset.state === 'running' && document.body.classList.contains('controls-shown'));
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), `vormistale-clip-${engine}-`));
  fs.copyFileSync(path.join(source, 'assets', 'texture.png'), path.join(work, 'texture.png'));
  browser = await launchEngine(engine, webBuild);
  tab = await browser.tab();
  await openRunningPage();
});

after(async () => {
  if (browser) await browser.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// Asks for a clip of `kind` and `seconds` as a person does and waits for it:
// its download name and bytes, the pictures the column put meanwhile, the
// status line at the end and the page's state.
async function clipOf(kind, seconds) {
  const old = await tab.run((kind, centiseconds) => {
    document.getElementById('clip-kind').value = kind;
    document.getElementById('clip-length').value = String(centiseconds);
    window.clipPuts = 0;
    window.clipDownloads = 0;
    if (!window.clipPutsCounted) {
      window.clipPutsCounted = true;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...a) { window.clipPuts++; return put.apply(this, a); };
      // The download is counted, not saved in the user's folder.
      HTMLAnchorElement.prototype.click = function () { window.clipDownloads++; };
    }
    const old = document.getElementById('clip-download').href;
    document.getElementById('clip').click();
    return old;
  }, kind, seconds * 100);
  await tab.waitFor((old) => { const a = document.getElementById('clip-download'); return !a.hidden && a.href !== old; },
                    [old], 60);
  const clip = await tab.run(async () => {
    const link = document.getElementById('clip-download');
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { name: link.download, base64: btoa(text), puts: window.clipPuts, downloads: window.clipDownloads,
             status: document.getElementById('clip-status').textContent, state: document.body.dataset.state };
  });
  clip.bytes = Buffer.from(clip.base64, 'base64');
  return clip;
}

test('the GIF is byte for byte what vormistale-shot --gif makes of the same texture, length and start', async () => {
  const clip = await clipOf('gif', 3);
  const named = /^vormistale-3s-from-(\d+)\.gif$/.exec(clip.name);
  assert.ok(named, `the download says what it is: ${clip.name}`);
  execFileSync(shot, ['--gif', '3', 'native.gif', '--from', named[1]], { cwd: work });
  const native = fs.readFileSync(path.join(work, 'native.gif'));
  assert.equal(clip.bytes.length, native.length, 'as long as the native GIF');
  assert.ok(clip.bytes.equals(native), 'the same bytes');
  assert.equal(clip.downloads, 1, 'downloaded once');
  assert.equal(clip.state, 'running', 'the column ran on');
  assert.ok(clip.puts > 10, `the column was drawn meanwhile (${clip.puts} pictures)`);
  assert.match(clip.status, /^clip: vormistale-3s-from-\d+\.gif, 150 frames in [\d.]+ s/);
});

test('the MP4 has the demo\'s frames at their exact times, each the native picture within the codec\'s error', async (t) => {
  const clip = await clipOf('mp4', 3);
  const named = /^vormistale-3s-from-(\d+)-1440x1080\.mp4$/.exec(clip.name);
  if (!named && /GIF only/.test(clip.status)) return t.skip(`${engine} makes no MP4: ${clip.status}`);
  assert.ok(named, `the download says what it is: ${clip.name} (${clip.status})`);
  const from = Number(named[1]);
  const file = path.join(work, 'page.mp4');
  fs.writeFileSync(file, clip.bytes);
  const stream = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries',
                                          'stream=codec_name,width,height,time_base', '-of', 'csv=p=0', file],
                              { encoding: 'utf8' }).trim();
  assert.equal(stream, 'h264,1440,1080,1/125875');
  const times = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'frame=pts',
                                         '-of', 'default=nw=1', file], { encoding: 'utf8' })
    .split('\n').filter((line) => line.startsWith('pts=')).map((line) => Number(line.slice(4)));
  // frame k starts within the 3 s while k x 1796 / 125875 s < 3
  const frames = Math.ceil(300 * 125875 / 179600);
  assert.equal(times.length, frames, `${frames} frames`);
  assert.deepEqual(times, Array.from({ length: frames }, (_, k) => k * 1796), 'frame k at k x 1796 / 125875 s');
  assert.equal(clip.state, 'running', 'the column ran on');
  // One frame against the native tool's pictures of its time and of the
  // frames either side: nearest its own (the start, and so how far the
  // column moves from frame to frame, is whatever time the page was at).
  const k = 100;
  const ticks = (j) => from + Math.floor(j * 359200 * 1193180 / 25175000);
  const far = {};
  for (const j of [k - 1, k, k + 1]) {
    execFileSync(shot, [String(ticks(j)), `frame-${j}.png`], { cwd: work });
    const [mean, , farOff] = execFileSync('python3', [path.join(source, 'tests/e2e/lib/video_frame_match.py'), file,
                                                      String(k), path.join(work, `frame-${j}.png`)], { encoding: 'utf8' })
      .trim().split(' ').map(Number);
    far[j] = farOff;
    if (j === k) assert.ok(mean < 4, `frame ${k} within the codec's error of its picture (mean difference ${mean} of 255)`);
  }
  assert.ok(far[k] < far[k - 1] && far[k] < far[k + 1],
            `frame ${k} is its own picture, not one beside it (far off: ${far[k]}; ${far[k - 1]} and ${far[k + 1]} from those beside)`);
});

test('without WebCodecs the clip is the GIF alone, and one line says why', async () => {
  // The page as a browser without the video encoder opens it.
  await tab.page.evaluateOnNewDocument(() => { delete window.VideoEncoder; delete window.VideoFrame; });
  await openRunningPage();
  const choice = await tab.run(() => {
    const kind = document.getElementById('clip-kind');
    return { value: kind.value, mp4: kind.querySelector('option[value="mp4"]').disabled };
  });
  assert.deepEqual(choice, { value: 'gif', mp4: true }, 'MP4 is not offered');
  const clip = await clipOf('gif', 3);
  assert.match(clip.name, /^vormistale-3s-from-\d+\.gif$/);
  assert.match(clip.status,
               /^clip: vormistale-3s-from-\d+\.gif, 150 frames in [\d.]+ s \(GIF only: this browser has no WebCodecs video encoder\)$/);
});
