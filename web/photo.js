// Pictures the demo's loader does not take as they are (a photo, a PNG of
// another kind, a GIF, BMP, WebP, AVIF: whatever the browser decodes) are
// made into textures by the texture maker (web/maker/), in a worker started
// for each picture from the copy inside this page. The column runs on
// meanwhile, and a line under the controls shows how far the work has got.
var photo = (function () {
  var status = document.getElementById('status');
  var download = document.getElementById('download');
  var fit = document.getElementById('fit');
  var tile = document.getElementById('tile');
  var maker = null;     // a promise of the maker's worker script (a blob address) and module
  var worker = null;
  var asked = 0;        // counts the pictures asked for, so that one superseded starts no worker
  var current = null;   // the picture the texture came from, made again when a choice changes
  var ticker = null;

  // The maker's script and module, one gzip stream in the page (the script's
  // length on its element), unpacked once, when the first photo comes.
  function makerParts() {
    if (!maker) {
      maker = pageWorkerParts(document.getElementById('texture-maker'));
      maker.catch(function () { maker = null; });
    }
    return maker;
  }

  function stop() {
    ++asked;
    if (worker) worker.terminate();
    worker = null;
    clearInterval(ticker);
    status.hidden = true;
    document.body.classList.remove('making');
  }

  var stages = {
    decoding: function () { return 'reading the picture'; },
    making: function (m) { return 'making a texture of ' + m.width + ' x ' + m.height + ' pixels'; },
  };

  // Work that is over within 0.3 s shows nothing; longer work shows its
  // stage and the time so far, a tenth of a second at a time.
  function showProgress(name, started, stage) {
    var seconds = (performance.now() - started) / 1000;
    if (seconds < 0.3) return;
    status.textContent = name + ': ' + stage() + '\u2026 ' + seconds.toFixed(1) + ' s';
    status.hidden = false;
  }

  function said(name, answer) {
    if (answer.made) {
      var m = answer.made;
      return name + ': made a ' + m.colours + '-colour texture (shade error ' + m.shadeError.toFixed(1) +
             ', plain ' + answer.plainShadeError.toFixed(1) + ')';
    }
    if (answer.refused) return name + ': ' + answer.refused + '; the default texture runs';
    if (answer.undecodable) return name + ' is not a picture this browser can open; the default texture runs';
    return name + ': the texture maker failed (' + answer.failed + '); the default texture runs';
  }

  // Decodes the picture on the page's thread, for a worker that cannot.
  function decodeForWorker(job, bytes) {
    Promise.resolve().then(function () {
      return createImageBitmap(new Blob([bytes]), { imageOrientation: 'from-image', premultiplyAlpha: 'none',
                                                    colorSpaceConversion: 'default' });
    }).then(function (bitmap) { job.postMessage({ bitmap: bitmap }, [bitmap]); },
            function () { job.postMessage({ bitmap: null }); });
  }

  // picture: { name, bytes }, the file's name and its bytes.
  function make(picture) {
    stop();
    current = picture;
    download.hidden = true;
    var started = performance.now();
    var stage = stages.decoding;
    document.body.classList.add('making');
    ticker = setInterval(function () { showProgress(picture.name, started, stage); }, 100);
    var made = null;
    var ask = asked;
    function refuse(answer) {
      stop();
      current = null;
      page.refuseTexture(said(picture.name, answer));
    }
    makerParts().then(function (parts) {
      if (ask !== asked) return;  // another picture came meanwhile, or one the loader takes
      var job = worker = new Worker(parts.url);
      job.onmessage = function (event) {
        var answer = event.data;
        if (answer.decodeOnPage) {
          decodeForWorker(job, picture.bytes);
        } else if (answer.progress) {
          var at = answer;
          stage = function () { return stages[at.progress](at); };
          showProgress(picture.name, started, stage);
        } else if (answer.made) {
          // On the column at once; what was made is said when the figure to compare with comes.
          made = answer.made;
          clearInterval(ticker);
          status.hidden = true;
          if (download.href) URL.revokeObjectURL(download.href);
          download.href = URL.createObjectURL(new Blob([made.png], { type: 'image/png' }));
          download.hidden = false;
          page.offerTexture(made.png, null);
        } else if (made) {
          stop();
          page.sayOfTexture(made.png, said(picture.name, { made: made, plainShadeError: answer.plainShadeError }));
        } else {
          refuse(answer);
        }
      };
      // The maker ran out of memory, or the worker could not start at all.
      job.onerror = function (event) {
        event.preventDefault();
        refuse({ failed: event.message || 'it stopped' });
      };
      job.postMessage({ bytes: picture.bytes, stretch: fit.value === 'stretch', tile: tile.checked, wasm: parts.wasm });
    }, function (error) {
      if (ask === asked) refuse({ failed: 'it cannot be unpacked: ' + (error && error.message || error) });
    });
  }

  function remake() { if (current) make(current); }
  fit.addEventListener('change', remake);
  tile.addEventListener('change', remake);

  return {
    make: make,
    // A texture the loader takes as it is came instead.
    forget: function () {
      stop();
      current = null;
      download.hidden = true;
    },
  };
})();
