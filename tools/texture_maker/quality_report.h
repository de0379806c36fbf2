#pragma once
// What --stats prints: the texture's shade and image errors beside the plain
// way's, and where the shade error missed its goal, what held it back.
#include <string>

#include "palette_choice.h"

std::string qualityReport(const TextureFigures& figures);
