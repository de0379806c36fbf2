// The page's clip button, 10 s of each kind in each engine given, round after
// round: the time from the click to the clip (the first round unpacks the
// clip maker as well) and its size; beside the native vormistale-shot making a clip of the same
// kind and length (from time 0), by turns in the same run.
//
//   node web/bench/clip_bench.js WEB_BUILD NATIVE_BUILD [ROUNDS] [ENGINE...]
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchEngine } = require('../../tests/web/engines.js');

const [webBuild, nativeBuild] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const rounds = Number(process.argv[4] || 3);
const engines = process.argv.length > 5 ? process.argv.slice(5) : ['chromium'];
const sorted = (values) => values.slice().sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const spread = (values, digits = 2) =>
  `${median(values).toFixed(digits)} (${sorted(values)[0].toFixed(digits)} to ${sorted(values).pop().toFixed(digits)})`;

// One clip asked for as a person does; the page counts its pictures meanwhile.
async function pageClip(tab, kind) {
  const old = await tab.run((kind) => {
    HTMLAnchorElement.prototype.click = function () {};  // the download is not saved
    document.getElementById('clip-kind').value = kind;
    document.getElementById('clip-length').value = '1000';
    window.clipStarted = performance.now();
    const old = document.getElementById('clip-download').href;
    document.getElementById('clip').click();
    return old;
  }, kind);
  await tab.waitFor((old) => { const a = document.getElementById('clip-download'); return !a.hidden && a.href !== old; },
                    [old], 120);
  return tab.run(async () => {
    const seconds = (performance.now() - window.clipStarted) / 1000;
    const bytes = (await (await fetch(document.getElementById('clip-download').href)).arrayBuffer()).byteLength;
    return { seconds, bytes, status: document.getElementById('clip-status').textContent };
  });
}

function nativeClip(folder, args) {
  const started = process.hrtime.bigint();
  execFileSync(path.join(nativeBuild, 'vormistale-shot'), args, { cwd: folder, stdio: 'ignore' });
  return { seconds: Number(process.hrtime.bigint() - started) / 1e9, bytes: fs.statSync(path.join(folder, args[2])).size };
}

(async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-clip-bench-'));
  fs.copyFileSync(path.join(__dirname, '..', '..', 'assets', 'texture.png'), path.join(folder, 'texture.png'));
  try {
    console.log(`10 s clips, ${rounds} rounds, ${os.cpus().length} cores, load ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
    for (const engine of engines) {
      const browser = await launchEngine(engine, webBuild);
      const tab = await browser.tab();
      await tab.goto('file://' + path.join(webBuild, 'vormistale.html'));
      await tab.waitFor(() => document.body.dataset.state === 'running' && document.body.classList.contains('controls-shown'));
      const figures = { gif: [], mp4: [], gifNative: [], mp4Native: [] };
      for (let round = 0; round < rounds; ++round) {
        for (const kind of ['gif', 'mp4']) {
          const clip = await pageClip(tab, kind);
          const native = nativeClip(folder, kind === 'gif' ? ['--gif', '10', 'native.gif'] : ['--video', '10', 'native.mp4']);
          figures[kind].push(clip);
          figures[kind + 'Native'].push(native);
          console.log(`round ${round + 1} ${engine} ${kind}: ${clip.seconds.toFixed(2)} s, ${clip.bytes} bytes` +
                      ` (${clip.status}); native ${native.seconds.toFixed(2)} s, ${native.bytes} bytes`);
        }
      }
      for (const kind of ['gif', 'mp4']) {
        console.log(`${engine} ${kind}: ${spread(figures[kind].map((c) => c.seconds))} s, ` +
                    `${spread(figures[kind].map((c) => c.bytes / 1e6))} MB; native ` +
                    `${spread(figures[kind + 'Native'].map((c) => c.seconds))} s, ` +
                    `${spread(figures[kind + 'Native'].map((c) => c.bytes / 1e6))} MB`);
      }
      await browser.close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
})();
