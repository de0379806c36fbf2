// node web/bench/bench_page.js WEB_BUILD ROUNDS [BEFORE_PAGE] [--busy] [--firefox]
//
// The demo page beside a minimal canvas page (web/bench/minimal.html), and
// beside another build of the page when one is given, in one run and by
// turns. Each sample is a fresh headless chromium (or Debian's firefox-esr,
// with --firefox) that opens one page from disk; it gives
//   - the time from navigation to the first picture with something lit on it,
//   - the CPU of all the browser's processes over 10 s, in cores,
//   - the pictures put and the messages and timers posted each second,
//   - for the demo, its own frame rate (the report after a key), and the
//     page's marks of where its start went.
// --busy keeps every core busy with spinning shells throughout, to see that
// the rate holds. Prints each sample, then medians, ranges and ratios.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchChromium, launchFirefox, countPageCalls } = require('../../tests/web/browser.js');

const [webBuild, roundsText, ...rest] = process.argv.slice(2);
const busy = rest.includes('--busy');
const firefox = rest.includes('--firefox');
const before = rest.find((a) => !a.startsWith('--'));
const rounds = Number(roundsText) || 7;
const measured = 10000;  // ms of CPU measured
const settle = 1000;   // ms after the first picture before measuring

const contenders = [['minimal', path.join(__dirname, 'minimal.html'), false]];
if (before) contenders.push(['before', path.resolve(before), true]);
contenders.push(['page', path.join(path.resolve(webBuild), 'vormistale.html'), true]);

// utime + stime of the process tree under `root`, in clock ticks, by pid.
function treeTicks(root) {
  const parent = new Map(), ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(fields[1]));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
  }
  const inTree = (pid) => { for (let p = pid; p > 1; p = parent.get(p)) if (p === root) return true; return false; };
  const result = new Map();
  for (const [pid, t] of ticks) if (inTree(pid)) result.set(pid, t);
  return result;
}
const ticksPerSecond = 100;  // USER_HZ on Linux

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function sample(file, isDemo) {
  const browser = firefox ? await launchFirefox(path.resolve(webBuild)) : await launchChromium(path.resolve(webBuild));
  try {
    const tab = await browser.newPage();
    await tab.evaluateOnNewDocument(countPageCalls);
    await tab.goto('file://' + file);
    await tab.waitForFunction(() => window.pageCalls.firstLit !== null, { timeout: 20000 });
    const firstPicture = await tab.evaluate(() => window.pageCalls.firstLit);
    const marks = isDemo ? await tab.evaluate(() => Object.fromEntries(
      performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]))) : {};
    await sleep(settle);
    const root = browser.process().pid;
    const counts0 = await tab.evaluate(() => ({ ...window.pageCalls }));
    const ticks0 = treeTicks(root);
    const t0 = Date.now();
    await sleep(measured);
    const ticks1 = treeTicks(root);
    const seconds = (Date.now() - t0) / 1000;
    const counts1 = await tab.evaluate(() => ({ ...window.pageCalls }));
    let used = 0;
    for (const [pid, t] of ticks1) used += t - (ticks0.get(pid) || 0);
    const result = {
      firstPicture,
      cpu: used / ticksPerSecond / seconds,
      puts: (counts1.puts - counts0.puts) / seconds,
      posts: (counts1.posts - counts0.posts) / seconds,
      timers: (counts1.timers - counts0.timers) / seconds,
      marks,
    };
    if (isDemo) {
      await tab.keyboard.press('KeyX');
      await tab.waitForFunction(() => document.body.dataset.state === 'report', { timeout: 5000 });
      const text = await tab.evaluate(() => document.getElementById('console').textContent);
      result.rate = Number(/([\d.]+) frames per second\./.exec(text)[1]);
    }
    return result;
  } finally {
    await browser.close();
  }
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const range = (xs, digits) => `${Math.min(...xs).toFixed(digits)} to ${Math.max(...xs).toFixed(digits)}`;
const figure = (xs, digits) => `${median(xs).toFixed(digits)} (${range(xs, digits)})`;

async function main() {
  const spinners = busy ? os.cpus().map(() => spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' })) : [];
  const results = Object.fromEntries(contenders.map(([name]) => [name, []]));
  try {
    for (let round = 0; round < rounds; ++round) {
      // By turns, the order turned about each round, so that a drift of the machine falls on all alike.
      const order = round % 2 ? [...contenders].reverse() : contenders;
      for (const [name, file, isDemo] of order) {
        const r = await sample(file, isDemo);
        results[name].push(r);
        console.log(`round ${round + 1} ${name.padEnd(7)} first picture ${r.firstPicture.toFixed(1)} ms  cpu ${r.cpu.toFixed(3)}` +
                    `  puts/s ${r.puts.toFixed(1)}  posts/s ${r.posts.toFixed(0)}  timers/s ${r.timers.toFixed(0)}` +
                    (r.rate !== undefined ? `  rate ${r.rate}` : ''));
      }
    }
  } finally {
    for (const s of spinners) s.kill();
  }
  console.log(`\n${firefox ? 'firefox' : 'chromium'}, ${rounds} rounds${busy ? `, every core busy (${spinners.length} spinners)` : ''}; median (range)`);
  for (const [name] of contenders) {
    const rs = results[name];
    console.log(`${name.padEnd(7)} cpu ${figure(rs.map((r) => r.cpu), 3)} cores   first picture ${figure(rs.map((r) => r.firstPicture), 1)} ms` +
                `   puts/s ${figure(rs.map((r) => r.puts), 1)}   posts/s ${figure(rs.map((r) => r.posts), 0)}` +
                `   timers/s ${figure(rs.map((r) => r.timers), 0)}` +
                (rs[0].rate !== undefined ? `   rate ${figure(rs.map((r) => r.rate), 3)}` : ''));
    const markNames = Object.keys(rs[0].marks);
    if (markNames.length) {
      console.log('        start: ' + markNames.map((m) => `${m} ${median(rs.map((r) => r.marks[m])).toFixed(1)}`).join(', ') + ' ms');
    }
  }
  const floor = results.minimal;
  for (const [name] of contenders.slice(1)) {
    const rs = results[name];
    const ratios = (key) => rs.map((r, i) => r[key] / floor[i][key]);
    console.log(`${name} / minimal: cpu ${figure(ratios('cpu'), 2)}   first picture ${figure(ratios('firstPicture'), 2)}`);
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
