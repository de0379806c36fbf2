// A 12-megapixel photo picked on the page in headless chromium, time after
// time: how long until the progress line shows, until the texture made of it
// is on the column, and until the line says what was made; beside the native
// vormistale-texture on the same file, by turns in the same run; with a
// build before (its vormistale.html and vormistale-texture in two folders),
// that one too, by turns with this one.
//
//   node web/bench/photo_bench.js WEB_BUILD NATIVE_BUILD [WEB_BEFORE NATIVE_BEFORE]
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchChromium } = require('../../tests/web/browser.js');

const [webBuild, nativeBuild, webBefore, nativeBefore] = process.argv.slice(2).map((p) => path.resolve(p));
const builds = [{ name: 'this build', web: webBuild, nativeFolder: nativeBuild }];
if (webBefore && nativeBefore) builds.push({ name: 'the build before', web: webBefore, nativeFolder: nativeBefore });
const turns = builds.length > 1 ? 7 : 5;
const sorted = (values) => values.slice().sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const spread = (values) => `${median(values).toFixed(2)} s (${sorted(values)[0].toFixed(2)} to ${sorted(values).pop().toFixed(2)})`;

async function pagePick(browser, webFolder, photo) {
  const page = await browser.newPage();
  await page.goto('file://' + path.join(webFolder, 'vormistale.html'));
  await page.waitForFunction(() => document.body.dataset.state === 'running');
  await page.evaluate(() => {
    window.seen = {};
    new MutationObserver(() => {
      if (!document.getElementById('status').hidden && !seen.progress) seen.progress = performance.now();
    }).observe(document.getElementById('status'), { attributes: true });
  });
  const pictures = await page.evaluate(() => Number(document.body.dataset.pictures));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('.controls label')]);
  const start = await page.evaluate(() => performance.now());
  await chooser.accept([photo]);
  await page.waitForFunction((n) => Number(document.body.dataset.pictures) > n, { timeout: 30000, polling: 5 }, pictures);
  const column = await page.evaluate(() => performance.now());
  await page.waitForFunction(() => page.console.text().length > 0, { timeout: 30000, polling: 5 });
  const said = await page.evaluate(() => [performance.now(), seen.progress, page.console.text()]);
  await page.close();
  return { column: (column - start) / 1000, said: (said[0] - start) / 1000,
           progress: said[1] ? (said[1] - start) / 1000 : NaN, line: said[2].trim() };
}

function nativeMake(nativeFolder, photo, folder) {
  const from = process.hrtime.bigint();
  execFileSync(path.join(nativeFolder, 'vormistale-texture'), [photo, path.join(folder, 'texture.png')]);
  return Number(process.hrtime.bigint() - from) / 1e9;
}

(async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-photo-bench-'));
  const photo = path.join(folder, 'photo.jpg');
  execFileSync('convert', ['-seed', '5', '-size', '4000x3000', 'plasma:fractal', '-blur', '0x2', '-quality', '90', photo]);
  const browser = await launchChromium(webBuild);
  for (const build of builds) Object.assign(build, { page: [], native: [], line: '' });
  for (let turn = 0; turn < turns; ++turn) {
    for (const build of builds) {
      const run = await pagePick(browser, build.web, photo);
      build.page.push(run);
      build.line = run.line;
      build.native.push(nativeMake(build.nativeFolder, photo, folder));
    }
  }
  await browser.close();
  fs.rmSync(folder, { recursive: true, force: true });
  console.log(`12-megapixel JPEG (4000 x 3000), median (and range) of ${turns} turns` +
              (builds.length > 1 ? ', each build in turn' : ''));
  for (const build of builds) {
    const of = (key) => spread(build.page.map((run) => run[key]));
    console.log(`${build.name}: the page says "${build.line}"`);
    console.log(`  page: progress shown after ${of('progress')}, texture on the column after ${of('column')} ` +
                `(goal: 1.5 s), the line after ${of('said')}`);
    console.log(`  native vormistale-texture on the same file: ${spread(build.native)}`);
  }
})();
