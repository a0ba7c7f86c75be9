// Replacing a whole file so that a failed write never loses what the file held before: the new
// text goes to a temporary file in the same folder, is flushed to the disk and then renamed over
// the old file in one step.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform {

// path is a program path (cp1251, backslashes). A symbolic link is followed (the file it names is
// replaced, the link kept), and the new file keeps the old one's permissions. False when any step
// fails; the old file is then untouched and no temporary file is left behind.
bool ReplaceFile(std::string_view cp1251Path, std::string_view data);

// A new file under a name no file holds yet, written whole as ReplaceFile writes: Taken when the
// name was taken meanwhile (another program chose it too), the file there kept as it is.
enum class TNewFile { Written, Taken, Failed };
TNewFile WriteNewFile(std::string_view cp1251Path, std::string_view data);

// Tests put a failing write here (under root, permissions cannot make a write fail); nullptr
// restores the real one. The function writes n bytes to the descriptor and returns false on failure.
using TWriteFn = bool (*)(int fd, const char* data, size_t n);
void SetReplaceFileWriter(TWriteFn write);

}  // namespace platform
