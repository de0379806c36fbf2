#pragma once
// The demo's scene for a benchmark, built as a run builds it: from
// "texture.png" in a folder of its own holding the default texture.
#include <filesystem>
#include <string>

class TextureFolder {
public:
    TextureFolder();
    ~TextureFolder();

private:
    std::string path_;
    std::filesystem::path previous_;
};

// The scene and its screen on the headless presenter, and their end.
void openScene();
void closeScene();
