#pragma once
// The column's constants: the outline every row shares, 32 points on an
// ellipse with their unit tangents, and each row's own factors of the twist
// and the sway, cos(-y / 193) and sin(y / 59). They depend on nothing, and
// worked out in software extended precision with correctly rounded sines and
// cosines they were a fifth of the scene's set-up in WebAssembly's first tier
// (some 2.5 ms of the web page's start), so they are written out here.
#include "render/column.h"

extern const float kOutlineProfile[kOutlinePoints][2];   // x, y in pixels
extern const float kOutlineTangents[kOutlinePoints][2];  // unit x, y
extern const double kRowTwist[kColumnRows];
extern const double kRowSway[kColumnRows];
