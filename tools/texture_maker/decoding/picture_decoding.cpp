#include "picture_decoders.h"

#include <ctime>

#include "picture_limits.h"

namespace {

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

}  // namespace

Decoding::Decoding(PictureInput& in, Fit f) : input(in), fit(f), startedAt_(processorSeconds()) {}

std::string Decoding::check(long long width, long long height) {
    if (width <= 0 || height <= 0) return "the picture has no pixels";
    if (width * height > kMostPixels) {
        return std::to_string(width) + " x " + std::to_string(height) + " pixels is more than this tool takes (" +
               kMostPixelsText + ")";
    }
    return {};
}

std::string Decoding::admit(long long width, long long height) {
    std::string why = check(width, height);
    if (why.empty()) input.allowFor(width * height * kMostBytesPerPixel);
    return why;
}

std::string Decoding::start(long long width, long long height) {
    std::string why = admit(width, height);
    if (why.empty()) keep(static_cast<int>(width), static_cast<int>(height));
    return why;
}

std::string tooBig() {
    return "decoding it would take more than " + std::to_string(kMostDecoderBytes >> 20) + " MB";
}

bool Decoding::overTime(long long pixels) {
    // The clock costs a system call: it is read once every so many pixels.
    sinceCheck_ += pixels + 1;
    if (sinceCheck_ < (1 << 16)) return false;
    sinceCheck_ = 0;
    return processorSeconds() - startedAt_ > kMostDecodingSeconds;
}

std::string Decoding::tookTooLong() const {
    return "it takes more than " + std::to_string(static_cast<int>(kMostDecodingSeconds)) + " s to decode";
}

std::string Decoding::failed(const std::string& decoderWords) const {
    if (!input.failure().empty()) return input.failure();
    if (input.cameShort() || input.ranDry()) return kCutShort;
    return "cannot decode it: " + decoderWords;
}
