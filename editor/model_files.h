// Reading and saving the edited model file. A model text is read whole as bytes and saved so that a
// failed or interrupted save does not damage the file that was there: the text goes to a temporary
// file in the same folder, is synced, and replaces the old file by a rename. Where that cannot be
// done the file is written in place instead: a folder in which no file can be made (the file
// itself may be writable), and a file with other hard links, whose links a rename would break
// (they would keep the old text). An in-place write first reserves the room for the whole text, so
// a full disk fails before anything is overwritten; but a write that fails after that (an I/O
// error, a pulled drive) leaves the file with the new text's start and the old text's rest. Names
// here are the file system's own (UTF-8, slashes).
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

// The text with a CR put before every LF that has none. The editor's text breaks its lines at CR
// (alone or before LF), so a model written with LF line ends, as most editors here write them, would
// show as one long line; the model language reads LF and CR LF alike (a blank that also ends a
// comment), so the model stays what it was, and it is saved with CR LF like every model.
std::string WithCrLfBreaks(std::string_view text);

// A regular file, a folder, a FIFO... anything that the name points to, a dangling link included.
bool PathExists(const std::string& path);

enum class TSaveResult { Ok, NotRegular, ReadOnly, CannotCreate, WriteFailed };

// Saves through a symbolic link to its target, keeps the target's permission bits, and refuses a
// target that has no write bit at all. On failure the old file is left byte for byte.
TSaveResult SaveModelFile(const std::string& path, std::string_view data);

// Tests put a failing writer here (a full disk, a pulled drive): it gets the descriptor of the file
// written (the temporary one, or the file itself in place) and the bytes, and returns how many it
// wrote. nullptr restores write(2).
using TFileWriter = std::function<long(int fd, const char* data, size_t size)>;
void SetFileWriter(TFileWriter writer);
// Tests put a failing maker of temporary files here (a folder that admits no new file, which root
// cannot get from permission bits): it gets mkstemp's template and returns a descriptor or -1 with
// errno set. nullptr restores mkstemp(3).
using TTempFileMaker = std::function<int(char* nameTemplate)>;
void SetTempFileMaker(TTempFileMaker maker);

// Whether the file chooser lists name a before name b (names as the folder listing gives them, a
// folder's with its '/'): "../" first, then ignoring case, Cyrillic letters included, with runs of
// digits compared as numbers ("9.md" before "10.md"); names that differ only in case keep a fixed
// order. Bytes compare unsigned, so UTF-8 names no longer come before "../" and Latin names.
bool FileListedBefore(std::string_view a, std::string_view b);

// The absolute form of a name: relative names are taken from the current folder; "." and ".."
// components are folded away without touching the disk.
std::string AbsolutePath(const std::string& path);

}  // namespace editor
