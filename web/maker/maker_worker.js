// The texture maker's worker (the C++ side is page_texture_maker.cpp). It
// takes one message, { bytes, stretch, tile, wasm }, bytes the file's and
// wasm the maker's module (the page carries it beside this script), and
// answers with progress messages, then one of:
//   { made: { png, shadeError, colours, width, height } }, and after it
//       { plainShadeError }, the figure of the plain way to compare with
//   { refused: words }      what the file's header says against it ("the file is cut short")
//   { undecodable: true }   the browser cannot decode the file
//   { failed: why }         the maker itself failed
// The texture goes out before the plain way's figure is worked out, so
// that the column shows it the sooner.
//
// The file's header is read first (its size, whether it is whole): a browser
// decodes the whole picture before it tells its size, gigabytes for a small
// file that states 20000 x 20000 pixels, and takes a picture cut short as
// whatever part of it came. Then the browser decodes it here, off the page's
// thread, with the picture's EXIF orientation applied as the browser shows
// it; where a worker cannot read the bytes as a picture (WebKit's, in a page
// opened from disk), it asks the page to decode them: { decodeOnPage: true },
// answered with { bitmap } or { bitmap: null }.
workerJob(take);  // worker_job.js

function askPage(question) {
  return new Promise(function (resolve) {
    workerJob.later = resolve;
    postMessage(question);
  });
}

// Why the file's header says no (null: decode it), and whether its pixels may be transparent.
function headerVerdict(bytes) {
  var at = _malloc(Math.max(bytes.length, 1));
  if (!at) return { refusal: 'it does not fit in the page\'s memory' };
  HEAPU8.set(bytes, at);
  var refusal = _pageHeaderRefusal(at, bytes.length);
  _free(at);
  return { refusal: refusal ? UTF8ToString(refusal) : null, mayHaveAlpha: _pageHeaderMayHaveAlpha() !== 0 };
}

async function decodedBitmap(bytes) {
  var options = { imageOrientation: 'from-image', premultiplyAlpha: 'none', colorSpaceConversion: 'default' };
  try {
    return await createImageBitmap(new Blob([bytes]), options);
  } catch (error) {
    var answer = await askPage({ decodeOnPage: true });
    if (!answer.bitmap) throw error;
    return answer.bitmap;
  }
}

async function decodedPixels(bytes) {
  var bitmap = await decodedBitmap(bytes);
  var width = bitmap.width, height = bitmap.height;
  // The header's check stops any picture beyond the most the page takes; this one a decoder that disagrees.
  var tooBig = _pageSizeRefusal(width, height);
  if (tooBig) return { refusal: UTF8ToString(tooBig) };
  var context = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return { width: width, height: height, rgba: context.getImageData(0, 0, width, height).data };
}

// Some browsers give the part of a picture that came and leave the rest
// clear: in a file of no transparency, a picture all clear came cut short.
function allClear(rgba) {
  for (var i = 3; i < rgba.length; i += 4) if (rgba[i]) return false;
  return true;
}

async function take(job, ready) {
  postMessage({ progress: 'decoding' });
  if (typeof OffscreenCanvas === 'undefined') {
    postMessage({ failed: 'this browser has no OffscreenCanvas in its workers' });
    return;
  }
  await ready;
  var verdict = headerVerdict(job.bytes);
  if (verdict.refusal) {
    postMessage({ refused: verdict.refusal });
    return;
  }
  var picture;
  try {
    picture = await decodedPixels(job.bytes);
  } catch (error) {
    postMessage({ undecodable: true });
    return;
  }
  job.bytes = null;
  if (picture.refusal) {
    postMessage({ refused: picture.refusal });
    return;
  }
  if (!verdict.mayHaveAlpha && allClear(picture.rgba)) {
    postMessage({ refused: 'the file is cut short' });
    return;
  }
  postMessage({ progress: 'making', width: picture.width, height: picture.height });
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
