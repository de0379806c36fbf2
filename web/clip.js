// The clip button: a clip of the column as it runs now, with the texture now
// on it, made from the demo's own frames by the clip maker (web/clip/) in a
// worker started from the copy inside this page, unpacked when the first
// clip is asked for. An MP4 (H.264, through the browser's WebCodecs video
// encoder) where the browser has one, else a GIF, the same bytes as
// vormistale-shot --gif; the column runs on meanwhile, and a line under the
// controls shows how far the clip has got.
var clip = (function () {
  var button = document.getElementById('clip');
  var length = document.getElementById('clip-length');
  var kind = document.getElementById('clip-kind');
  var link = document.getElementById('clip-download');
  var status = document.getElementById('clip-status');
  var kWidth = 1440, kHeight = 1080;  // 4:3, each picture pixel a sharp block
  var parts = null;   // a promise of the worker's script (a blob address) and module
  var worker = null;
  var noVideo = null;  // why this browser makes no MP4, once asked

  // H.264's Constrained Baseline profile, at level 4.2 (1440 x 1080 at 70
  // frames a second), or why the browser cannot encode it. Baseline has no
  // frames coded out of order, which the muxer could only mark with negative
  // time offsets: firefox's encoder reorders frames in the other profiles, and
  // chromium's OpenH264 codes the same either way (its High was no smaller).
  function videoCodec() {
    if (typeof VideoEncoder === 'undefined' || typeof VideoFrame === 'undefined') {
      return Promise.reject('this browser has no WebCodecs video encoder');
    }
    var config = { codec: 'avc1.42E02A', width: kWidth, height: kHeight, bitrate: 5000000, framerate: 70 };
    return VideoEncoder.isConfigSupported(config).then(function (answer) {
      if (!answer.supported) throw 'this browser encodes no H.264 at ' + kWidth + ' x ' + kHeight;
      return config.codec;
    });
  }

  function clipParts() {
    if (!parts) {
      parts = pageWorkerParts(document.getElementById('clip-maker'));
      parts.catch(function () { parts = null; });
    }
    return parts;
  }

  function say(line) {
    status.textContent = line;
    status.hidden = !line;
  }

  function finish() {
    if (worker) worker.terminate();
    worker = null;
    button.disabled = false;
    document.body.classList.remove('clipping');
  }

  function offer(bytes, name, type) {
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = link.textContent = name;
    link.hidden = false;
    link.click();
  }

  function make() {
    if (worker) return;
    var centiseconds = Number(length.value);
    var seconds = centiseconds / 100;
    var rows = runtimeInitialized ? _pageClipTextureRows() : 0;
    if (!rows) {
      say('clip: no column to film now; a key, click or tap starts the run');
      return;
    }
    // The texture's 256 rows of 256 indices, then its 768 bytes of palette.
    var texture = new Uint8Array(65536 + 768);
    texture.set(HEAPU8.subarray(rows, rows + 65536));
    var palette = _pageClipTexturePalette();
    texture.set(HEAPU8.subarray(palette, palette + 768), 65536);
    var from = Math.floor(_pageClipTicks());
    var asked = kind.value;
    button.disabled = true;
    document.body.classList.add('clipping');
    say('clip: starting\u2026');
    var started = performance.now();
    var codec = asked === 'mp4' ? videoCodec().catch(function (why) { noVideo = why; return null; }) : null;
    Promise.all([clipParts(), codec]).then(function (got) {
      var video = got[1];
      var base = 'vormistale-' + seconds + 's-from-' + from;
      var name = video ? base + '-' + kWidth + 'x' + kHeight + '.mp4' : base + '.gif';
      var job = worker = new Worker(got[0].url);
      job.onmessage = function (event) {
        var answer = event.data;
        if (answer.progress) {
          say('clip: ' + (video ? 'MP4' : 'GIF') + ', frame ' + answer.progress + ' of ' + answer.total + '\u2026 ' +
              ((performance.now() - started) / 1000).toFixed(1) + ' s');
          return;
        }
        finish();
        if (answer.failed) {
          say('clip: could not be made (' + answer.failed + ')');
          return;
        }
        offer(answer.made, name, video ? 'video/mp4' : 'image/gif');
        var took = ((performance.now() - started) / 1000).toFixed(1);
        say('clip: ' + name + ', ' + answer.frames + ' frames in ' + took + ' s' +
            (!video && noVideo ? ' (GIF only: ' + noVideo + ')' : ''));
      };
      job.onerror = function (event) {
        event.preventDefault();
        finish();
        say('clip: could not be made (' + (event.message || 'the worker stopped') + ')');
      };
      job.postMessage({ wasm: got[0].wasm, texture: texture, from: from, centiseconds: centiseconds,
                        kind: video ? 'mp4' : 'gif', width: kWidth, height: kHeight, codec: video });
    }, function (error) {
      finish();
      say('clip: the clip maker cannot be unpacked (' + (error && error.message || error) + ')');
    });
  }

  button.addEventListener('click', make);
  // Without WebCodecs at all the choice says so at once (asking the encoder
  // itself what it takes waits for the first clip: it would cost the start).
  if (typeof VideoEncoder === 'undefined') {
    noVideo = 'this browser has no WebCodecs video encoder';
    kind.querySelector('option[value="mp4"]').disabled = true;
    kind.value = 'gif';
    kind.title = 'GIF only: ' + noVideo;
  }
  return { make: make };
})();
