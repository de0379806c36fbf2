// libFuzzer target: one input as a file a person hands the page's texture
// maker, read for its size and ending before any decoder sees it. What it says
// must hold together: a whole file of a known kind states its size, and the
// refusal is one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "texture_maker/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PictureHeader header = readPictureHeader(data, size);
    if (header.width < 0 || header.height < 0) std::abort();
    const std::string refusal = headerRefusal(header);
    if (refusal.empty() && (header.ending != PictureEnding::whole || header.width == 0 || header.height == 0)) std::abort();
    if (refusal.find('\n') != std::string::npos) std::abort();
    return 0;
}
