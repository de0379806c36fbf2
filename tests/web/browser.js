// Debian's chromium, headless, driven by puppeteer-core (installed by
// web/install-test-deps.sh into the web build's npm folder).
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

module.exports = { launchChromium };
