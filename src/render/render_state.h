#pragma once
// Program-wide state that the renderer reads and writes. The scene allocates
// and fills it at start-up; the renderer reaches it directly.
#include <cstdint>

class Texture;

extern Texture* texture;             // the one texture of the run
extern std::uint8_t* lightRamp;      // 256 bytes: light level -> shade column
extern std::uint8_t* shadeTable;     // 65536 bytes: texel * 256 + shade column -> palette index
extern std::uint16_t* depthBuffer;   // 64000 depths, row-major like the back buffer; smaller is nearer
extern std::int32_t textureScroll;   // texture row offset of the current frame

// The column tables, filled once by buildColumnTables: 200 rows x 32 outline
// points x (x, y). `profile` holds the points in pixels, `tangents` the unit
// direction of the outline at each point.
extern float profile[200][32][2];
extern float tangents[200][32][2];
