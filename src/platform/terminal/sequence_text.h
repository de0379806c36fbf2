#pragma once
// The text inside escape sequences: decimal numbers and base64, appended to
// the bytes being built for the terminal.
#include <string>
#include <string_view>

namespace pc {

// `value` in decimal, '-' first where negative.
void appendNumber(std::string& out, long value);

// `bytes` in base64, padded with '=' to whole groups of four.
void appendBase64(std::string_view bytes, std::string& out);

}  // namespace pc
