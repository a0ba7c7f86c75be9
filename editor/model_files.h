// Reading and saving the edited model file. A model text is read whole as bytes and saved so that a
// failed or interrupted save never damages the file that was there: the text goes to a temporary
// file in the same folder, is synced, and replaces the old file by a rename. Names here are the
// file system's own (UTF-8, slashes).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace editor {

// Larger files are refused: no model comes near this, and a mistaken pick of a huge file must not
// swallow the memory.
constexpr size_t MaxModelFileSize = 64u << 20;

enum class TReadResult { Ok, Missing, NotRegular, TooLarge, HasNul, Unreadable };

// Checks the file before opening it (a FIFO would block an open forever, a folder is no text),
// then reads it whole. `out` is left untouched unless the result is Ok.
TReadResult ReadModelFile(const std::string& path, std::string& out);

// A regular file, a folder, a FIFO... anything that the name points to, a dangling link included.
bool PathExists(const std::string& path);

enum class TSaveResult { Ok, NotRegular, ReadOnly, CannotCreate, WriteFailed };

// Saves through a symbolic link to its target, keeps the target's permission bits, and refuses a
// target that has no write bit at all. On failure the old file is left byte for byte.
TSaveResult SaveModelFile(const std::string& path, std::string_view data);

// Tests put a failing writer here (a full disk, a pulled drive): it gets the temporary file's
// descriptor and the bytes, and returns how many it wrote. nullptr restores write(2).
using TFileWriter = std::function<long(int fd, const char* data, size_t size)>;
void SetFileWriter(TFileWriter writer);

// The absolute form of a name: relative names are taken from the current folder; "." and ".."
// components are folded away without touching the disk.
std::string AbsolutePath(const std::string& path);

}  // namespace editor
