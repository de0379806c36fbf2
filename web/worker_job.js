// The start of a worker of the page's own (the texture maker's and the clip
// maker's, each an emscripten module): its first message is the job, which
// brings the module's bytes as job.wasm (the page carries them beside the
// worker's script), instantiated as soon as it comes; workerJob(take) has
// take(job, ready) do the job, `ready` a promise kept once the module runs,
// so that work without it (decoding a picture) goes on meanwhile. Later
// messages go to workerJob.later. Any failure is answered with { failed: why }.
function workerJob(take) {
  function failed(error) { postMessage({ failed: String(error && error.message || error) }); }
  var ready = new Promise(function (resolve) { Module['onRuntimeInitialized'] = resolve; });
  var job = new Promise(function (resolve) {
    self.onmessage = function (event) {
      self.onmessage = function (answer) { workerJob.later(answer.data); };
      resolve(event.data);
      take(event.data, ready).catch(failed);
    };
  });
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    job.then(function (given) { return WebAssembly.instantiate(given.wasm, imports); }).then(function (made) {
      receiveInstance(made.instance, made.module);
    }, failed);
    return {};  // the exports come through receiveInstance
  };
}
workerJob.later = function () {};
