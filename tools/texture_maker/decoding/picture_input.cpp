#include "picture_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "picture_limits.h"

PictureInput::PictureInput(int fd) : fd_(fd), mostBytes_(kMostExtraBytes) {}
PictureInput::PictureInput(const std::uint8_t* bytes, std::size_t size)
    : bytes_(bytes), size_(size), mostBytes_(kMostExtraBytes) {}

void PictureInput::allowFor(long long pictureBytes) {
    mostBytes_ = std::max(mostBytes_, pictureBytes + kMostExtraBytes);
}

// Every kind of descriptor is polled first: a regular file is always ready,
// and a FIFO whose writer has not come yet would read as empty at once.
bool PictureInput::waitForBytes() {
    pollfd ready{fd_, POLLIN, 0};
    for (;;) {
        const int found = poll(&ready, 1, kMostSilentSeconds * 1000);
        if (found > 0) return true;
        if (found == 0) {
            failure_ = "nothing came from it for " + std::to_string(kMostSilentSeconds) + " s";
            return false;
        }
        if (errno != EINTR) {
            failure_ = std::strerror(errno);
            return false;
        }
    }
}

std::size_t PictureInput::readSource(std::uint8_t* buffer, std::size_t size) {
    if (bytes_ != nullptr || fd_ < 0) {
        const std::size_t n = std::min(size, size_ - offset_);
        std::memcpy(buffer, bytes_ + offset_, n);
        offset_ += n;
        if (n < size) atEnd_ = true;
        return n;
    }
    std::size_t got = 0;
    while (got < size && !atEnd_ && failure_.empty()) {
        if (!waitForBytes()) break;
        const ssize_t n = ::read(fd_, buffer + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            atEnd_ = true;
        } else if (errno != EINTR && errno != EAGAIN) {
            failure_ = std::strerror(errno);
        }
    }
    return got;
}

std::size_t PictureInput::peek(void* buffer, std::size_t size) {
    size = std::min(size, sizeof head_);
    if (held_ < size && heldUsed_ == 0) held_ += readSource(head_ + held_, size - held_);
    const std::size_t n = std::min(size, held_);
    std::memcpy(buffer, head_, n);
    return n;
}

// A read that would go past what the picture can need fails, and gives only
// the bytes before that point: the decoders then stop at once.
std::size_t PictureInput::readAhead(void* buffer, std::size_t size) {
    const long long left = mostBytes_ - static_cast<long long>(delivered_);
    if (static_cast<long long>(size) > left && failure_.empty()) {
        failure_ = "it goes on past " + std::to_string(mostBytes_ >> 20) + " MB, more than its picture can need";
    }
    size = std::min<std::size_t>(size, static_cast<std::size_t>(std::max(left, 0LL)));
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::size_t fromHead = std::min(size, held_ - heldUsed_);
    std::memcpy(out, head_ + heldUsed_, fromHead);
    heldUsed_ += fromHead;
    std::size_t got = fromHead;
    if (got < size && failure_.empty()) got += readSource(out + got, size - got);
    if (got == 0 && size > 0) ranDry_ = true;
    delivered_ += got;
    return got;
}

std::size_t PictureInput::read(void* buffer, std::size_t size) {
    const std::size_t got = readAhead(buffer, size);
    if (got < size) cameShort_ = true;
    return got;
}
