#pragma once
// Where the run's texture comes from: the named file, or the texture built
// into the program when no such file exists.
#include "texture/texture.h"

// Loads fileName, a regular file only. When it does not exist, says so in one
// line on the error output and loads the built-in texture instead; any other
// trouble with an existing file is reported by the loader as usual.
Texture* openTexture(const char* fileName);
