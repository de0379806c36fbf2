// pageWaitUntil(ms): a promise kept once performance.now() has reached ms.
//
// The program's sleeps (the retrace wait above all) give the browser its
// turn, and the core idles through them. They sleep on plain timers, which
// browsers wake late, by a millisecond or so (more on a busy machine, and at
// least 4 ms once timers nest), and never early: a status read that sleeps
// across the start of the retrace reports that retrace as a read polling
// without pause would have (platform/pc/input_status.cpp), so a late wake-up
// delays the copy a little, and costs a frame only once the next retrace has
// begun before the program is back (docs/pacing.md); nothing needs to wake
// early and spin.
var pageWaitUntil = (function () {
  function sleep(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }
  return async function (until) {
    // Whole milliseconds, rounded up: browsers drop a fraction anyway, and a
    // timer that wakes before `until` only costs another one.
    for (var left; (left = until - performance.now()) > 0;) await sleep(Math.ceil(left));
  };
})();
