// The texture maker's worker (the C++ side is page_texture_maker.cpp). It
// takes one message, { file, stretch, tile, wasm }, wasm the maker's module
// (the page carries it beside this script), and answers with progress
// messages, then one of:
//   { made: { png, shadeError, colours, width, height } }, and after it
//       { plainShadeError }, the figure of the plain way to compare with
//   { refused: 'not a picture' }      the browser cannot decode the file
//   { refused: 'too big', width, height, most }
//   { failed: why }                   the maker itself failed
// The texture goes out before the plain way's figure is worked out, so
// that the column shows it the sooner.
// The browser decodes the file here, off the page's thread, with the
// picture's EXIF orientation applied as the browser shows it.
var makerReady = new Promise(function (resolve) { Module['onRuntimeInitialized'] = resolve; });
var makerJob = new Promise(function (resolve) {
  self.onmessage = function (event) {
    resolve(event.data);
    take(event.data).catch(function (error) { postMessage({ failed: String(error && error.message || error) }); });
  };
});
Module['instantiateWasm'] = function (imports, receiveInstance) {
  makerJob.then(function (job) { return WebAssembly.instantiate(job.wasm, imports); }).then(function (made) {
    receiveInstance(made.instance, made.module);
  }, function (error) {
    postMessage({ failed: String(error && error.message || error) });
  });
  return {};  // the exports come through receiveInstance
};

// The most pixels the native maker takes (picture_file.cpp), and what fits
// in this worker's memory.
var kMostPixels = 64 * 1024 * 1024;

async function decodedPixels(file) {
  var bitmap = await createImageBitmap(file, { imageOrientation: 'from-image', premultiplyAlpha: 'none',
                                              colorSpaceConversion: 'default' });
  var width = bitmap.width, height = bitmap.height;
  if (width * height > kMostPixels) return { width: width, height: height, tooBig: true };
  var context = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return { width: width, height: height, rgba: context.getImageData(0, 0, width, height).data };
}

async function take(job) {
  postMessage({ progress: 'decoding' });
  var picture;
  try {
    picture = await decodedPixels(job.file);
  } catch (error) {
    postMessage({ refused: 'not a picture' });
    return;
  }
  if (picture.tooBig) {
    postMessage({ refused: 'too big', width: picture.width, height: picture.height, most: kMostPixels });
    return;
  }
  postMessage({ progress: 'making', width: picture.width, height: picture.height });
  await makerReady;
  // The rows go to the maker a band at a time: no second copy of the whole
  // picture, and each band is read while it is still in the cache.
  var band = _beginPageTexture(picture.width, picture.height, job.stretch ? 1 : 0);
  var rows = _bandRows(), rowBytes = picture.width * 4;
  for (var first = 0; first < picture.height; first += rows) {
    var last = Math.min(first + rows, picture.height);
    HEAPU8.set(picture.rgba.subarray(first * rowBytes, last * rowBytes), band);
    _addPageRows(first, last - first);
  }
  picture.rgba = null;
  var why = _makePageTexture(job.tile ? 1 : 0);
  if (why) {
    postMessage({ failed: UTF8ToString(why) });
    return;
  }
  var made = { png: FS.readFile('/texture.png'), shadeError: _madeShadeError(), colours: _madeColours(),
               width: picture.width, height: picture.height };
  postMessage({ made: made }, [made.png.buffer]);
  postMessage({ plainShadeError: _plainShadeError() });
}
