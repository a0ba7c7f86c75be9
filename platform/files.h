// Files as the program names them. The core builds every path in the backslash form it was designed
// for ("<program folder>\Maps1\city.tr"), in cp1251. LinuxPath turns such a path into a name the
// file system knows: backslashes become slashes, names become UTF-8, and a component that does not
// exist as written is looked up ignoring case, as Windows would find it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// cp1251 backslash path -> UTF-8 Linux path, each missing component resolved case-insensitively.
std::string LinuxPath(std::string_view cp1251Path);
// UTF-8 Linux path (a command-line argument, a dialog's answer) -> cp1251 backslash path.
std::string BackslashPath(std::string_view utf8Path);

bool FileExists(std::string_view cp1251Path);
// Anything at all under the name: a file, a folder, a pipe, a link that leads nowhere.
bool PathExists(std::string_view cp1251Path);
bool FolderExists(std::string_view cp1251Path);
// Reads a whole file; false (and `out` empty) when it cannot be opened or read.
bool ReadWholeFile(std::string_view cp1251Path, std::string& out);
bool WriteWholeFile(std::string_view cp1251Path, std::string_view data);

struct TFolderEntry {
  std::string Name;  // cp1251
  bool IsFolder;
};
// The entries of a folder, without "." and "..", sorted by name bytes so that every machine lists
// them in the same order; empty when the folder cannot be read.
std::vector<TFolderEntry> ListFolder(std::string_view cp1251Path);

// The running program file in backslash form. The environment variable KANDOR_PROGRAM_FOLDER,
// when set, names the folder instead of the executable's own (tests and the bundled data use it).
std::string ProgramFilePath();

}  // namespace platform
