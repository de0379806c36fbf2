// The page around the demo (the C++ side is src/platform/web/page.cpp): the
// canvas, the console text, and a person's keys, clicks, taps and files.
var page = (function () {
  var canvas = document.getElementById('picture');
  var context = canvas.getContext('2d');
  var screenText = document.getElementById('console');
  var waiting = [];     // resolvers of nextInput()
  var dropped = null;   // bytes of a texture not yet placed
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
  addEventListener('keydown', function (event) {
    if (modifiers.has(event.key) || event.repeat) return;
    input();
  });

  function onControls(event) { return event.target.closest && event.target.closest('.controls'); }
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(function () {});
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

  function takeFile(file) {
    file.arrayBuffer().then(function (buffer) {
      dropped = new Uint8Array(buffer);
      input();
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

  var shared = {
    canvas: canvas,
    keyWaiting: false,
    console: screenConsole,
    showPicture: function (rgba) {
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, canvas.width * canvas.height * 4);
      context.putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
    },
    // Counts the pictures opened, for the tests: each run opens one.
    showCanvas: function (shown) {
      document.body.classList.toggle('graphics', shown);
      if (shown) document.body.dataset.pictures = Number(document.body.dataset.pictures || 0) + 1;
    },
    // A texture that came while a run was ending starts the next at once.
    nextInput: function () {
      return new Promise(function (resolve) { if (dropped) resolve(); else waiting.push(resolve); });
    },
    placeTexture: function (name) {
      if (!dropped) return false;
      FS.writeFile(name, dropped);
      dropped = null;
      return true;
    },
  };
  return shared;
})();

Module['stdout'] = page.console.put;
Module['stderr'] = page.console.put;
