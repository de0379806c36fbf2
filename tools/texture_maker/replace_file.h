#pragma once
// Writes a file under a temporary name in its own folder and renames it into
// place only once it is complete, so that a failure leaves nothing behind and
// an existing file stays as it was.
#include <functional>
#include <string>

// write(tempPath) returns an empty string on success, otherwise why it failed
// (it may leave a partial file; it is removed). Returns the same for the whole.
std::string replaceFile(const std::string& path, const std::function<std::string(const char* tempPath)>& write);
