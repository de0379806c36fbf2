// The page's first script, just after the demo's module in the page: it has
// the module decompressed and compiled off the page's thread while the
// parser goes on with the rest of the page and the demo's script, which
// instantiates it (page.js). Marks "decoded" (the base64 turned into the
// compressed bytes) and "compiled" on the performance timeline.

// The bytes of a gzip stream carried in base64 as an element's text, as a
// stream. The browser's own base64 decoder where it has one (a loop over
// 117 kB in the engine's first tier took some 6 ms of the start);
// DecompressionStream works from a page opened from disk too. The bytes go in
// as one chunk of a stream of the page's own: a Blob's stream is read through
// the browser's blob store, a step at a time between the page's tasks, and
// held the compile up until the demo's script had run; this way the module is
// compiled before the parser reaches that script.
function pageUnpacked(element) {
  var bytes;
  if (Uint8Array.fromBase64) {
    bytes = Uint8Array.fromBase64(element.textContent);
  } else {
    var text = atob(element.textContent);
    bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  }
  return new ReadableStream({ start: function (controller) { controller.enqueue(bytes); controller.close(); } })
    .pipeThrough(new DecompressionStream('gzip'));
}

// What the page needs of the browser, named when it is missing: the demo's
// script says so in one line (page.js).
function pageMissing() {
  var missing = ['WebAssembly', 'ReadableStream', 'DecompressionStream'].filter(function (name) {
    return typeof window[name] === 'undefined';
  });
  return missing.length ? 'it has no ' + missing.join(' and ') : '';
}

// A worker's script and its module, carried in `element` as one gzip stream
// (the script's length on the element), unpacked when first asked for: a
// promise of { url, wasm }, url a blob address of the script.
function pageWorkerParts(element) {
  var scriptBytes = Number(element.dataset.scriptBytes);
  return new Response(pageUnpacked(element)).arrayBuffer().then(function (buffer) {
    var bytes = new Uint8Array(buffer);
    return { url: URL.createObjectURL(new Blob([bytes.subarray(0, scriptBytes)], { type: 'text/javascript' })),
             wasm: bytes.slice(scriptBytes) };
  });
}

var pageModule = (function () {
  var missing = pageMissing();
  if (missing) {
    var refused = Promise.reject(new Error(missing));
    refused.catch(function () {});  // said once the demo's script is there
    return refused;
  }
  var unpacked = pageUnpacked(document.getElementById('module'));
  performance.mark('decoded');
  var wasm = new Response(unpacked, { headers: { 'Content-Type': 'application/wasm' } });
  var compiled = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(wasm)
                                              : wasm.arrayBuffer().then(WebAssembly.compile);
  return compiled.then(function (module) {
    performance.mark('compiled');
    return module;
  });
})();
