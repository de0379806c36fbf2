#include "app/scene.h"

void createScene() {}
void uploadPalette() {}
void prepareFrame(std::int64_t) {}
void drawScene(std::int64_t) {}
void destroyScene() {}
