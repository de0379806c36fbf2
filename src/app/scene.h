#pragma once
// The scene: the texture, the colour tables, the depth buffer and the column,
// reached by the frame loop at five fixed points.
#include <cstdint>

// A texture.png that cannot be used ends the run, the message beginning with programName.
void createScene(const char* programName = "vormistale");
// The same with a texture already loaded, which the scene then owns.
class Texture;
void createScene(Texture* loaded);
void uploadPalette();
void prepareFrame(std::int64_t t);
void drawScene(std::int64_t t);
void destroyScene();
