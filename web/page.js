// The page around the demo (the C++ side is src/platform/web/page.cpp): the
// canvas, the console text, and a person's keys, clicks, taps and files.
//
// Where the start goes is marked on the page's performance timeline (for
// web/bench_page.sh): "decoded" and "compiled" for the module (start.js),
// "script" once this script is parsed, "instantiated", each state the program
// tells the page ("running" as the run begins), and "canvas" when the
// scene is set up and the picture opens.
performance.mark('script');
var page = (function () {
  var canvas = document.getElementById('picture');
  var context = canvas.getContext('2d');
  var screenText = document.getElementById('console');
  var waiting = [];     // resolvers of nextInput()
  var dropped = null;   // a texture not yet placed: { bytes, line }, or { refused: line }
  var placed = null;    // the bytes of the texture placed last, if they were offered
  var stillFrame = location.hash;  // a #t= not yet shown
  var clickTimer = null;

  // Everything the program writes on stdout and stderr, in the order written.
  var consoleBytes = [];
  var changed = false;
  function render() {
    if (!changed) return;
    changed = false;
    screenText.textContent = new TextDecoder().decode(new Uint8Array(consoleBytes));
  }
  var screenConsole = {
    muted: false,
    put: function (byte) {
      if (byte === null || screenConsole.muted) return;
      consoleBytes.push(byte);
      changed = true;
      queueMicrotask(render);
    },
    clear: function () { consoleBytes = []; changed = true; render(); },
    putLine: function (line) { new TextEncoder().encode(line + '\n').forEach(screenConsole.put); },
    endLine: function () {
      if (consoleBytes.length && consoleBytes[consoleBytes.length - 1] !== 10) screenConsole.put(10);
    },
    text: function () { render(); return screenText.textContent; },
  };

  function input() {
    shared.keyWaiting = true;
    var resolvers = waiting;
    waiting = [];
    resolvers.forEach(function (resolve) { resolve(); });
  }

  // A modifier key alone is no key press, as on the PC's keyboard buffer.
  var modifiers = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock',
                           'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'OS', 'Symbol', 'SymbolLock']);
  // Tab moves the focus to the controls, as on any page.
  addEventListener('keydown', function (event) {
    if (modifiers.has(event.key) || event.key === 'Tab' || event.repeat || onControls(event)) return;
    input();
  });

  function onControls(event) { return event.target.closest && event.target.closest('.controls'); }
  // Element full screen, unprefixed or as Safari before 16.4 named it. A
  // browser with neither (the iPhone's) offers no button for it, and a
  // double-click does nothing.
  var root = document.documentElement;
  var enterFullscreen = root.requestFullscreen || root.webkitRequestFullscreen;
  var exitFullscreen = document.exitFullscreen || document.webkitExitFullscreen;
  var canFullscreen = !!enterFullscreen && document.fullscreenEnabled !== false &&
                      document.webkitFullscreenEnabled !== false;
  if (!canFullscreen) document.getElementById('fullscreen').hidden = true;
  function toggleFullscreen() {
    if (!canFullscreen) return;
    // The prefixed calls return nothing; the unprefixed ones a promise, refused where it is not allowed.
    var done = document.fullscreenElement || document.webkitFullscreenElement ? exitFullscreen.call(document)
                                                                             : enterFullscreen.call(root);
    if (done && done.catch) done.catch(function () {});
  }
  // A click or tap counts once it is clear that no double-click follows; a
  // click that ends a selection of the console text is no key.
  document.addEventListener('click', function (event) {
    if (onControls(event) || String(getSelection()).length) return;
    clearTimeout(clickTimer);
    clickTimer = setTimeout(input, 250);
  });
  document.addEventListener('dblclick', function (event) {
    if (onControls(event)) return;
    clearTimeout(clickTimer);
    toggleFullscreen();
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // A #t= typed into the open page shows that frame, as opening it would.
  addEventListener('hashchange', function () {
    if (!/^#t=/.test(location.hash)) return;
    stillFrame = location.hash;
    input();
  });

  // Whether the demo's loader takes the file as it is (src/app/page_main.cpp).
  // Before the program has started, no file is taken as it is yet.
  function takenAsItIs(bytes) {
    if (!runtimeInitialized) return false;
    var at = _malloc(bytes.length);
    if (!at) return false;
    HEAPU8.set(bytes, at);
    var taken = _pageTextureTakenAsItIs(at, bytes.length) !== 0;
    _free(at);
    return taken;
  }
  // A file the loader takes runs as it is; any other goes to the texture
  // maker (photo.js), which offers what it made, or says why it could not.
  function takeFile(file) {
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      if (takenAsItIs(bytes)) {
        photo.forget();
        shared.offerTexture(bytes, null);
      } else {
        photo.make({ name: file.name, bytes: bytes });
      }
    });
  }
  addEventListener('dragover', function (event) { event.preventDefault(); });
  addEventListener('drop', function (event) {
    event.preventDefault();
    var file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) takeFile(file);
  });
  var pick = document.getElementById('pick');
  pick.addEventListener('change', function () {
    if (pick.files[0]) takeFile(pick.files[0]);
    pick.value = '';
  });

  // Shown an animation frame after the first picture the demo drew is on the
  // screen (the stylesheet keeps them away until then; the blank one of the
  // mode set does not count), or at once when the demo cannot start.
  var controlsShown = false;
  var offeredSinceOpen = 0;  // pictures offered since the canvas opened: the first is the mode set's
  function showControls() {
    if (controlsShown) return;
    controlsShown = true;
    requestAnimationFrame(function () { document.body.classList.add('controls-shown'); });
  }

  var pictureWaiting = false;  // a picture offered and not yet put
  var frameAsked = false;
  // From the run's first picture put on, each animation frame takes the
  // refresh under way itself (src/platform/web/canvas_presenter.cpp). Not
  // before: animation frames asked for from the picture's opening on had the
  // browser run its first frames, with the page's first style, layout and
  // paint, during the first retrace's wait, and the first picture came some
  // 5 ms later (median of 31 rounds).
  var taking = false;
  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(putPicture);
  }
  var putWaiting = [];          // resolvers of picturePut()
  var image = null;             // an ImageData over the program's RGBA picture, once one was put
  function putPicture() {
    frameAsked = false;
    // The refresh under way is taken here, when the browser will show it,
    // rather than by the program, which would wake for it 1.2 ms after each
    // retrace.
    if (taking) {
      askFrame();
      Module['_pageTakeRefresh']();
    }
    if (!pictureWaiting) return;
    pictureWaiting = false;
    // The mode set's picture has every colour black: it is painted so, not
    // converted and put, for it falls on the first retrace's wait, and the
    // first conversion (some 4 ms, cold) could make that wait end late. A
    // canvas nothing was drawn on yet is clear, and shows the page's black
    // behind it: painting it would only bring the canvas's first drawing
    // (some 2 ms of the page's thread, with its first frame on the screen)
    // onto that wait too.
    if (offeredSinceOpen === 1) {
      if (image) {
        context.fillStyle = '#000';
        context.fillRect(0, 0, canvas.width, canvas.height);
      }
    } else {
      var rgba = Module['_pagePictureRgba']();
      if (rgba) {
        // Growing memory replaces its buffer, and with it every view of it.
        if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba) {
          image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, canvas.width * canvas.height * 4),
                                canvas.width, canvas.height);
        }
        context.putImageData(image, 0, 0);
        showControls();
        if (!taking) {
          taking = true;
          askFrame();
        }
      }
    }
    var resolvers = putWaiting;
    putWaiting = [];
    resolvers.forEach(function (resolve) { resolve(); });
  }

  var shared = {
    canvas: canvas,
    showControls: showControls,
    keyWaiting: false,
    console: screenConsole,
    // The program keeps the newest picture of the refreshes; one is put at
    // most each animation frame, when the browser will show it.
    offerPicture: function () {
      ++offeredSinceOpen;
      pictureWaiting = true;
      askFrame();
    },
    // A promise kept once the picture offered last is on the canvas.
    picturePut: function () {
      return new Promise(function (resolve) { if (pictureWaiting) putWaiting.push(resolve); else resolve(); });
    },
    // Counts the pictures opened, for the tests: each run opens one.
    showCanvas: function (shown) {
      if (shown) performance.mark('canvas');
      offeredSinceOpen = 0;
      taking = false;
      document.body.classList.toggle('graphics', shown);
      if (shown) document.body.dataset.pictures = Number(document.body.dataset.pictures || 0) + 1;
    },
    // A texture or still frame that came while a run was ending starts the next at once.
    nextInput: function () {
      return new Promise(function (resolve) { if (dropped || stillFrame) resolve(); else waiting.push(resolve); });
    },
    // The texture for the next run, with the line to say of it (or null), or
    // a refusal: the line says why and the default texture runs.
    offerTexture: function (bytes, line) {
      dropped = { bytes: bytes, line: line };
      input();
    },
    refuseTexture: function (line) {
      dropped = { refused: line };
      input();
    },
    // A line about a texture offered before: said with it if it is still to
    // come, or in the run it started while that run goes on.
    sayOfTexture: function (bytes, line) {
      if (dropped && dropped.bytes === bytes) dropped.line = line;
      else if (placed === bytes && document.body.dataset.state === 'running') shared.console.putLine(line);
    },
    // The size of the texture that came, its bytes then taken with
    // takePlacedTexture (src/platform/web/page_files.cpp); -1: nothing
    // came; -2: refused.
    placeTexture: function () {
      if (!dropped) return -1;
      var offered = dropped;
      dropped = null;
      var line = offered.refused || offered.line;
      if (line) screenConsole.putLine(line);
      placed = offered.bytes || null;
      return offered.refused ? -2 : placed.length;
    },
    takePlacedTexture: function () { return placed; },
    takeStillFrame: function () {
      var asked = stillFrame;
      stillFrame = '';
      return asked;
    },
  };
  return shared;
})();

// The module, compiled since the page's first script (start.js), is
// instantiated here; a browser that cannot do it says why in one line.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  pageModule.then(function (module) {
    return WebAssembly.instantiate(module, imports).then(function (instance) {
      performance.mark('instantiated');
      receiveInstance(instance, module);
    });
  }).catch(function (error) {
    page.console.putLine('The demo cannot start in this browser: ' + (error && error.message || error));
    page.showControls();
  });
  return {};  // the exports come through receiveInstance
};
