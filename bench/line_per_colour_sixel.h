#pragma once
// The sixel encoder as it was before colours shared lines: each colour of a
// band on a line of its own, from the band's left edge to its last column.
// Kept as the baseline the encoder's benchmark measures against.
#include <string>

#include "platform/presenter.h"
#include "platform/terminal/sixel_encoder.h"

void encodeSixelLinePerColour(const pc::Picture& picture, const pc::PixelBox& box, const pc::SixelColumns& columns,
                              std::string& out);
