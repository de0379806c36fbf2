// The three browser engines behind one small interface, each from Debian's
// packages: chromium and firefox-esr driven by puppeteer-core (DevTools and
// WebDriver BiDi), WebKitGTK's MiniBrowser by its WebKitWebDriver (W3C
// WebDriver over HTTP) on an X server of its own. One browser a suite, one
// tab in it, navigated from check to check:
//
//   const browser = await launchEngine('webkit', webBuild);
//   const tab = await browser.tab();
//   await tab.goto(address);  await tab.run(fn, ...args);  await tab.press('Tab');
//   await tab.setFile('#pick', file);  await tab.screenshot(png);  await browser.close();
//
// browser.pid is the root of the browser's processes, for their memory.
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { launchChromium, launchFirefox } = require('./browser.js');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What every tab does with run() and the little it needs of the engine.
function withWaits(tab) {
  tab.evaluate = tab.run;  // as a puppeteer page, for the helpers of demo_page.js
  // Polls fn in the page until it gives a true value; returns that value.
  tab.waitFor = async (fn, args = [], seconds = 10) => {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const value = await tab.run(fn, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${fn}`);
      await sleep(50);
    }
  };
  return tab;
}

async function puppeteerTab(browser) {
  const page = await browser.newPage();
  const tab = {
    errors: [],
    page,
    // A new document each time, even where only the fragment differs.
    goto: async (address) => {
      await page.goto('about:blank');
      await page.goto(address);
    },
    run: (fn, ...args) => page.evaluate(fn, ...args),
    press: (key) => page.keyboard.press(key),
    setFile: async (selector, file) => (await page.$(selector)).uploadFile(file),
    screenshot: (file) => page.screenshot({ path: file }),
  };
  page.on('pageerror', (error) => tab.errors.push(error.message));
  return withWaits(tab);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X server on a display it picks free itself.
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    xvfb.on('exit', () => reject(new Error('Xvfb did not start')));
    xvfb.stdio[3].once('data', (data) => resolve(':' + String(data).trim()));
  });
  return { xvfb, display };
}

const webdriverKeys = { Tab: '\uE004', Enter: '\uE007', Space: ' ' };

async function launchWebKit() {
  const binary = execFileSync('sh', ['-c', 'dpkg -L libwebkit2gtk-4.1-0 | grep "/MiniBrowser$"'], { encoding: 'utf8' })
    .trim().split('\n')[0];
  const { xvfb, display } = await startXvfb();
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'vormistale-webkit-'));
  fs.chmodSync(runtime, 0o700);
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: 'ignore', env: { ...process.env, DISPLAY: display, XDG_RUNTIME_DIR: runtime, HOME: runtime,
                            XDG_CACHE_HOME: path.join(runtime, 'cache'), XDG_DATA_HOME: path.join(runtime, 'data') } });
  // Ended with the tests, even when they are stopped by a signal (a time limit).
  const stop = () => { driver.kill(); xvfb.kill(); };
  process.on('exit', stop);
  for (const [signal, status] of [['SIGTERM', 143], ['SIGINT', 130]]) process.once(signal, () => { stop(); process.exit(status); });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, where, body) {
    const response = await fetch(base + where, { method, headers: { 'Content-Type': 'application/json' },
                                                 body: body && JSON.stringify(body) });
    const answer = await response.json();
    if (answer.value && answer.value.error) throw new Error(`WebDriver ${where}: ${answer.value.message || answer.value.error}`);
    return answer.value;
  }
  let session;
  for (let tries = 0; !session; ++tries) {
    try {
      session = await call('POST', '/session', { capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary, args: ['--automation'] } } } });
    } catch (error) {
      if (tries > 50) throw error;
      await sleep(100);
    }
  }
  const at = `/session/${session.sessionId}`;
  await call('POST', `${at}/window/rect`, { width: 800, height: 600 });
  const tab = withWaits({
    errors: [],  // WebDriver tells no uncaught errors
    goto: async (address) => {
      await call('POST', `${at}/url`, { url: 'about:blank' });
      await call('POST', `${at}/url`, { url: address });
    },
    // The function's source and its arguments as JSON; a promise is waited for.
    run: async (fn, ...args) => {
      const result = await call('POST', `${at}/execute/async`, {
        script: 'var args = arguments[0], done = arguments[arguments.length - 1];' +
                `Promise.resolve().then(function () { return (${fn}).apply(null, args); })` +
                '.then(function (value) { done({ value: value === undefined ? null : value }); },' +
                '      function (error) { done({ error: String(error && error.stack || error) }); });',
        args: [args] });
      if (result.error) throw new Error(result.error);
      return result.value;
    },
    press: (key) => call('POST', `${at}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions: [
      { type: 'keyDown', value: webdriverKeys[key] || key }, { type: 'keyUp', value: webdriverKeys[key] || key }] }] }),
    setFile: async (selector, file) => {
      const element = await call('POST', `${at}/element`, { using: 'css selector', value: selector });
      await call('POST', `${at}/element/${Object.values(element)[0]}/value`, { text: file });
    },
    screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await call('GET', `${at}/screenshot`), 'base64')),
  });
  return {
    pid: driver.pid,
    tab: async () => tab,
    close: async () => {
      await call('DELETE', at).catch(() => {});
      stop();
      fs.rmSync(runtime, { recursive: true, force: true });
    },
  };
}

async function launchEngine(engine, webBuild) {
  if (engine === 'webkit') return launchWebKit();
  const browser = engine === 'firefox' ? await launchFirefox(webBuild) : await launchChromium(webBuild);
  return { pid: browser.process().pid, tab: () => puppeteerTab(browser), close: () => browser.close() };
}

// The resident memory of a process and all its descendants, in MB.
function treeMegabytes(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* it ended meanwhile */ }
  }
  let kilobytes = 0;
  for (const pending = [root]; pending.length;) {
    const pid = pending.pop();
    try {
      const rss = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) kilobytes += Number(rss[1]);
    } catch { /* it ended meanwhile */ }
    pending.push(...(children.get(pid) || []));
  }
  return kilobytes / 1024;
}

// Samples the memory of the browser's processes until stopped; stop()
// gives the highest figure seen.
function memorySampler(root) {
  let peak = treeMegabytes(root);
  const timer = setInterval(() => { peak = Math.max(peak, treeMegabytes(root)); }, 50);
  return { stop: () => { clearInterval(timer); return Math.max(peak, treeMegabytes(root)); } };
}

module.exports = { launchEngine, treeMegabytes, memorySampler };
