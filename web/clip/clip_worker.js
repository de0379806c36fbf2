// The clip maker's worker (the C++ side is page_clip.cpp; the MP4 muxer,
// mp4-muxer from npm, comes before this script in the same file). It takes
// one message, { wasm, texture, from, centiseconds, kind, width, height,
// codec }: wasm the clip maker's module, texture the rows (65536 bytes) and
// then the palette (768) of the texture on the column, from the ticks of the
// first frame, kind 'gif' or 'mp4'. It answers with { progress, total } as frames are
// done, then { made: bytes, frames } or { failed: why }.
workerJob(make);  // worker_job.js

async function make(job, ready) {
  await ready;
  HEAPU8.set(job.texture, _clipTextureRoom());
  _setUpClip();
  if (job.kind === 'gif') {
    var why = _writeClipGif(job.from, job.centiseconds);
    if (why) throw new Error(UTF8ToString(why));
    var at = _clipGifBytes();
    var gif = HEAPU8.slice(at, at + _clipGifSize());
    postMessage({ made: gif, frames: _gifFrameTotal(job.centiseconds) }, [gif.buffer]);
  } else {
    var video = await encodedVideo(job);
    postMessage({ made: video.bytes, frames: video.frames }, [video.bytes.buffer]);
  }
}

// The frames at the demo's times, k x 1796 / 125875 s, as the encoder's whole
// microseconds; the MP4's time base of 1/125875 s gives them back exactly.
var kFrameSeconds = 1796 / 125875;
function frameMicroseconds(k) { return Math.round(k * 1796e6 / 125875); }

async function encodedVideo(job) {
  var width = job.width, height = job.height;
  var frames = _videoFrameTotal(job.centiseconds);
  var muxer = new Mp4Muxer.Muxer({
    target: new Mp4Muxer.ArrayBufferTarget(),
    video: { codec: 'avc', width: width, height: height, frameRate: 125875 },  // the time base, 1/125875 s
    fastStart: 'in-memory',
  });
  var failure = null;
  var encoder = new VideoEncoder({
    output: function (chunk, meta) { muxer.addVideoChunk(chunk, meta); },
    error: function (error) { failure = error; },
  });
  // About 5 Mbit/s (the encoder overshoots it a little: some 5.8), a key frame every 5 s.
  encoder.configure({ codec: job.codec, width: width, height: height, bitrate: 5000000, framerate: 1 / kFrameSeconds,
                      latencyMode: 'quality', avc: { format: 'avc' } });
  var bt709 = { primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false };
  var planes = width * height * 3 / 2;
  for (var k = 0; k < frames && !failure; ++k) {
    // A few frames ahead of the encoder at most: the frames wait in memory.
    while (encoder.encodeQueueSize > 4 && !failure) await new Promise(function (resolve) { setTimeout(resolve, 1); });
    var at = _videoFrame(job.from, k, width, height);
    var frame = new VideoFrame(HEAPU8.subarray(at, at + planes), {
      format: 'I420', codedWidth: width, codedHeight: height, timestamp: frameMicroseconds(k),
      duration: frameMicroseconds(k + 1) - frameMicroseconds(k), colorSpace: bt709 });
    encoder.encode(frame, { keyFrame: k % 350 === 0 });
    frame.close();
    postMessage({ progress: k + 1, total: frames });
  }
  if (!failure) await encoder.flush();
  encoder.close();
  if (failure) throw failure;
  muxer.finalize();
  return { bytes: new Uint8Array(muxer.target.buffer), frames: frames };
}
