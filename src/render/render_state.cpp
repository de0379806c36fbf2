/*
 * Defines the renderer's shared globals; pointers start null and the tables zeroed until start-up
 * fills them.
 */
#include "render/render_state.h"

Texture* texture = nullptr;
std::uint8_t* lightRamp = nullptr;
std::uint8_t* shadeTable = nullptr;
std::uint16_t* depthBuffer = nullptr;
std::int32_t textureScroll = 0;
float profile[200][32][2];
float tangents[200][32][2];
