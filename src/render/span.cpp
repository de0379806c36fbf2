#include "render/span.h"

#include "display/screen.h"
#include "render/render_state.h"
#include "render/span_loop.h"
#include "texture/texture.h"

SpanSurface currentSpanSurface() {
    return {screen->buffer, depthBuffer, texture->pixels, lightRamp, shadeTable,
            static_cast<std::uint32_t>(textureScroll)};
}

void drawSpan(std::int32_t row,
              std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
              std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1) {
    if (x0 >= x1) return;  // before the state is looked at: an empty span reads nothing
    drawSpanOn(currentSpanSurface(), row, x0, u0, light0, depth0, x1, u1, light1, depth1);
}
