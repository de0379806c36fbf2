#pragma once
// What the decoders of each format share: the input, the kept picture once its
// size is known, the limits of work, and the one line a refusal gives.
#include <memory>
#include <string>
#include <vector>

#include "picture_input.h"
#include "texture_maker/picture_reduction.h"
#include "texture_maker/texture_fit.h"

struct Decoding {
    Decoding(PictureInput& in, Fit f);

    // Checks the size the file states; returns why it is refused.
    static std::string check(long long width, long long height);
    // The same, and the input may then take the bytes a picture of that size can need.
    std::string admit(long long width, long long height);
    // Makes the kept picture for pixels of this size (the decoder's, when it scales).
    void keep(int width, int height) { picture = std::make_unique<ReducingPicture>(width, height, fit); }
    std::string start(long long width, long long height);  // admit, then keep
    // Called as pixels are decoded; true once decoding has taken too long.
    bool overTime(long long pixels);
    // The line for a decoder's failure: the input's own failure, a file cut
    // short, or else the decoder's words.
    std::string failed(const std::string& decoderWords) const;
    std::string tookTooLong() const;

    PictureInput& input;
    Fit fit;
    std::unique_ptr<ReducingPicture> picture;
    std::vector<unsigned char> exif;  // the EXIF block, if the file has one ("Exif\0\0" and TIFF)

private:
    double startedAt_;
    long long sinceCheck_ = 0;
};

inline const std::string kCutShort = "the file is cut short";
std::string tooBig();  // for a decoder that would pass kMostDecoderBytes

std::string decodePng(Decoding& decoding);
std::string decodeJpeg(Decoding& decoding);
std::string decodeGif(Decoding& decoding);
std::string decodeBmpOrTga(Decoding& decoding, bool bmp);
