#pragma once
// The picture as one sixel image drawn from the window's top-left pixel
// (sixel display mode: no scrolling, no cursor involved), so that it can
// land anywhere to the pixel: the rows above the box are empty bands, the
// columns left of it skipped in each colour's line. Pixels never set are
// transparent, so a band left empty keeps what the terminal shows there:
// given the picture it shows, only the bands of six rows that changed are
// sent.
//
// Every colour register the image uses is set from the picture's colours
// (always the register of the picture's own colour number: a terminal that
// shares registers between images keeps the older images' colours right). Sixel colours are
// percentages, so each 8-bit level goes as the nearest one: the terminal
// shows it within 1.3 levels.
#include <cstdint>
#include <string>

#include "platform/presenter.h"
#include "platform/terminal/pixel_box.h"

namespace pc {

// The device columns each picture column covers in the box, and where the
// first of them is: the same for every band, and for every picture in the box.
struct SixelColumns {
    int start[kPictureWidth];
    int width[kPictureWidth];
    // The picture columns shown (all but where the box is scaled down), left
    // to right, and the device column each starts at; shownStart[shownCount]:
    // the box's right edge.
    int shownCount;
    int shown[kPictureWidth];
    int shownStart[kPictureWidth + 1];

    explicit SixelColumns(const PixelBox& box);
};

// `shown`: the picture the terminal shows in the same box, or null where
// that is not known (then every band is sent).
void encodeSixel(const Picture& picture, const Picture* shown, const PixelBox& box, std::string& out);
// The same with the box's columns worked out already, and the image's size
// from the window's corner (its raster attributes) given: at least the box's
// far corner, more to end the image at a cell's edge (konsole paints the rest
// of the cells an image reaches with its own background). 0: the box's corner.
void encodeSixel(const Picture& picture, const Picture* shown, const PixelBox& box, const SixelColumns& columns,
                 std::string& out, int imageWidth = 0, int imageHeight = 0);

// The sixel percentage for an 8-bit level.
int sixelLevel(std::uint8_t level);

}  // namespace pc
