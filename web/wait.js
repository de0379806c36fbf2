// pageWaitUntil(ms): a promise kept when performance.now() reaches ms.
//
// The program's sleeps (the retrace wait above all) must give the browser
// its turn, yet end on time: the retrace comes every 14.27 ms and its pulse
// lasts 64 microseconds. Browsers wake timers late, by a millisecond or so,
// and clamp nested ones to at least 4 ms, so a timer sleeps only the coarse
// part, ending a margin early that follows how late timers have woken of
// late; the rest goes by hops through a message channel, which are neither
// clamped nor throttled and take some tens of microseconds each. The page
// keeps drawing and taking input between hops, and the core idles through
// the timer's part.
var pageWaitUntil = (function () {
  var channel = null;
  var hopDone = null;
  var lateness = 1;  // ms; decays when timers wake on time
  function hop() {
    if (!channel) {  // made at the first hop, so a tool that never sleeps can end
      channel = new MessageChannel();
      channel.port1.onmessage = function () { hopDone(); };
    }
    return new Promise(function (resolve) { hopDone = resolve; channel.port2.postMessage(0); });
  }
  function sleep(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }
  return async function (until) {
    var margin = Math.min(lateness, 3) + 0.3;
    // Whole milliseconds: browsers drop a fraction anyway.
    var asked = Math.floor(until - performance.now() - margin);
    if (asked >= 4) {
      var from = performance.now();
      await sleep(asked);
      lateness = Math.max(performance.now() - from - asked, lateness * 0.9);
    }
    while (performance.now() < until) await hop();
  };
})();
