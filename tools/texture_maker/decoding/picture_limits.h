#pragma once
// What a picture may cost the texture maker. The texture is 256 x 256, so no
// picture needs more than a bounded amount of work: one beyond these limits is
// refused in one line rather than taken at any price.
#include <cstddef>

// A picture beyond this many pixels is refused whatever its file's size.
inline constexpr long long kMostPixels = 64LL * 1024 * 1024;
inline constexpr const char* kMostPixelsText = "64 megapixels";

// The most memory the decoders may take between them; with the rest of the
// tool the run stays within 512 MB.
inline constexpr std::size_t kMostDecoderBytes = 448u << 20;

// Processor time for decoding: a file that costs more is refused. Sound
// pictures at the pixel cap take a fraction of it.
inline constexpr double kMostDecodingSeconds = 8.0;

// How long a pipe, a FIFO or a terminal may stay silent, its writer away or
// never come, before the read is given up.
inline constexpr int kMostSilentSeconds = 10;

// A progressive JPEG carries its picture in scans, around ten in practice;
// each costs a pass over the whole picture.
inline constexpr int kMostJpegScans = 100;

// The bytes a file may take for its picture: sixteen bits a channel, four
// channels, uncompressed, is more than PNG, JPEG, GIF, BMP or TGA give a
// pixel; kMostExtraBytes more for its headers, markers, chunks and
// extensions, which is what a file may take before it states its size.
// Bytes without end from a pipe are refused at that point rather than read
// for as long as they come.
inline constexpr long long kMostBytesPerPixel = 8;
inline constexpr long long kMostExtraBytes = 16LL << 20;
