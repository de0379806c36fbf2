// Debian's chromium, headless, driven by puppeteer-core (installed by
// web/install-test-deps.sh into the web build's npm folder), and the counts of
// what a page asks of it.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function loadPuppeteer(webBuild) {
  return require(path.join(webBuild, 'npm', 'node_modules', 'puppeteer-core'));
}

async function launchChromium(webBuild) {
  const puppeteer = loadPuppeteer(webBuild);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-chromium-'));
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                '--window-size=800,600'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, args, headless: true, defaultViewport: { width: 800, height: 600 } });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Debian's firefox-esr, headless, over WebDriver BiDi, in a profile of its own.
async function launchFirefox(webBuild) {
  return loadPuppeteer(webBuild).launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
                                          defaultViewport: { width: 800, height: 600 }, args: ['--width=800', '--height=600'] });
}

// Counts kept inside the page in `window.pageCalls`: every picture put (and
// the time of the first lit one), every message and timer posted. Given to
// `evaluateOnNewDocument`, so it runs in the page and uses nothing from here.
function countPageCalls() {
  const calls = { firstLit: null, puts: 0, posts: 0, timers: 0 };
  window.pageCalls = calls;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    calls.puts++;
    if (calls.firstLit === null) {
      const d = image.data;
      for (let i = 0; i < d.length; i += 4) {
        if (d[i] | d[i + 1] | d[i + 2]) { calls.firstLit = performance.now(); break; }
      }
    }
    return put.call(this, image, ...rest);
  };
  const portPost = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...a) { calls.posts++; return portPost.apply(this, a); };
  const windowPost = window.postMessage;
  window.postMessage = function (...a) { calls.posts++; return windowPost.apply(this, a); };
  const timeout = window.setTimeout;
  window.setTimeout = function (...a) { calls.timers++; return timeout.apply(this, a); };
}

module.exports = { launchChromium, launchFirefox, countPageCalls };
