#pragma once
// The bytes of a picture file as a stream, read once from the start: a
// regular file, a pipe, a FIFO or a terminal alike, or bytes already in
// memory. A read that waits longer than kMostSilentSeconds for its first
// byte fails, so a FIFO that no writer opens cannot hold the tool for ever,
// and a read past the bytes the picture can need fails too, so a pipe that
// sends markers or chunks without end cannot either.
#include <cstddef>
#include <cstdint>
#include <string>

class PictureInput {
public:
    explicit PictureInput(int fd);  // the descriptor stays the caller's
    PictureInput(const std::uint8_t* bytes, std::size_t size);

    // Fills buffer with up to size bytes; fewer only at the end of the input
    // or on a failure (failure() then says which).
    std::size_t read(void* buffer, std::size_t size);
    // The same for a decoder that reads ahead in blocks: fewer bytes than
    // asked for are no shortfall, only none at all is.
    std::size_t readAhead(void* buffer, std::size_t size);
    // Up to size bytes from the start, kept and given again by read().
    std::size_t peek(void* buffer, std::size_t size);
    bool atEnd() const { return atEnd_ && held_ == heldUsed_; }
    // A read (not readAhead) gave fewer bytes than asked for: the input ended first.
    bool cameShort() const { return cameShort_; }
    // A read found no byte at all: a decoder wanted more than the input has.
    // (A decoder that reads ahead in blocks meets a short read at the end of
    // a sound file too, but asks again only when it needs another byte.)
    bool ranDry() const { return ranDry_; }
    // Bytes handed out by read() and readAhead().
    std::size_t delivered() const { return delivered_; }
    // The whole input's size where it is known in advance (a regular file, bytes in memory), else -1.
    long long knownSize() const { return bytes_ != nullptr || fd_ < 0 ? static_cast<long long>(size_) : knownSize_; }
    void setKnownSize(long long size) { knownSize_ = size; }
    // The picture's size is known: it may take this many bytes, and
    // kMostExtraBytes besides for its headers, markers and chunks.
    void allowFor(long long pictureBytes);
    const std::string& failure() const { return failure_; }

private:
    std::size_t readSource(std::uint8_t* buffer, std::size_t size);
    bool waitForBytes();

    int fd_ = -1;
    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0, offset_ = 0;
    std::uint8_t head_[64] = {};  // what peek() read ahead
    std::size_t held_ = 0, heldUsed_ = 0;
    std::size_t delivered_ = 0;
    long long knownSize_ = -1;
    long long mostBytes_;
    bool atEnd_ = false, cameShort_ = false, ranDry_ = false;
    std::string failure_;
};
