#pragma once
// The twisted column: 200 slices of a 32-point outline, turned and swayed by
// time and row, emitted as spans.
#include <cstdint>

void buildColumnTables();
void drawColumn(std::int64_t t);
