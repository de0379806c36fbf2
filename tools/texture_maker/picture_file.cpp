#include "picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "texture_maker/decoding/exif_orientation.h"
#include "texture_maker/decoding/picture_decoders.h"
#include "texture_maker/decoding/picture_format.h"

namespace {

constexpr const char* kNamed = "not a picture this tool reads (PNG, JPEG, GIF, BMP, TGA)";

std::string decodeAs(PictureFormat format, Decoding& decoding) {
    switch (format) {
        case PictureFormat::png: return decodePng(decoding);
        case PictureFormat::jpeg: return decodeJpeg(decoding);
        case PictureFormat::gif: return decodeGif(decoding);
        case PictureFormat::bmp: return decodeBmpOrTga(decoding, true);
        case PictureFormat::tga: return decodeBmpOrTga(decoding, false);
        case PictureFormat::unknown: break;
    }
    return kNamed;
}

}  // namespace

std::string decodePicture(PictureInput& input, Fit fit, LinearPicture& picture) {
    std::uint8_t head[kSignatureBytes];
    const std::size_t size = input.peek(head, sizeof head);
    if (!input.failure().empty()) return input.failure();
    if (size == 0) return std::string(kNamed) + ": the file is empty";
    Decoding decoding(input, fit);
    if (std::string why = decodeAs(pictureFormatOf(head, size), decoding); !why.empty()) return why;
    picture = oriented(decoding.picture->finish(), exifOrientation(decoding.exif.data(), decoding.exif.size()));
    return {};
}

// Opened without waiting, so that a FIFO with no writer yet does not hold the
// open; the read then waits a bounded time (picture_input.h).
std::string loadPicture(const char* path, LinearPicture& picture, Fit fit) {
    const bool standardInput = std::strcmp(path, "-") == 0;
    const int fd = standardInput ? STDIN_FILENO : open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat status{};
    std::string why;
    if (fstat(fd, &status) != 0) why = std::strerror(errno);
    else if (S_ISDIR(status.st_mode)) why = std::strerror(EISDIR);
    if (why.empty()) {
        PictureInput input(fd);
        if (S_ISREG(status.st_mode)) input.setKnownSize(status.st_size);
        why = decodePicture(input, fit, picture);
    }
    if (!standardInput) close(fd);
    return why;
}
