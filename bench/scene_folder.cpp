#include "scene_folder.h"

#include <stdlib.h>

#include <cstdio>

#include "app/scene.h"
#include "display/screen.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "texture/builtin_texture.h"

TextureFolder::TextureFolder() {
    char pattern[] = "/tmp/vormistale-bench-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    std::FILE* file = std::fopen("texture.png", "wb");
    std::fwrite(builtinTexturePng, 1, builtinTexturePngSize, file);
    std::fclose(file);
}

TextureFolder::~TextureFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
}

void openScene() {
    pc::usePresenter(pc::openHeadlessPresenter());
    createScene();
    screen = new Screen();
    uploadPalette();
}

void closeScene() {
    delete screen;
    screen = nullptr;
    destroyScene();
}
