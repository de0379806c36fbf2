#pragma once
// The span rasterizer: one depth-tested, textured, shaded run of pixels [x0, x1) of one row.
#include <cstdint>

void drawSpan(std::int32_t row,
              std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
              std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1);

struct SpanSurface;
// The buffers and tables of the render state, fetched once for drawing many spans.
SpanSurface currentSpanSurface();
