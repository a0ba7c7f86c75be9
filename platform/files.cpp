#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/text1251.h"

namespace platform {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A name as the file system holds it, in cp1251. A name that is no UTF-8 came from a Windows
// machine as it was (an archive or a disk that kept its bytes): those bytes are its cp1251 already,
// and read as UTF-8 they would all become '?'.
std::string NameOnDisk(const std::string& name) { return ValidUtf8(name) ? FromUtf8(name) : name; }

// The name in `folder` that equals `name` ignoring case, or `name` itself when there is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  const std::string wanted = FromUtf8(name);
  std::string best;  // when several names match, the smallest wins so the choice is repeatable
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (SameText(NameOnDisk(entry), wanted) && (best.empty() || entry < best)) best = entry;
  }
  ::closedir(dir);
  return best.empty() ? name : best;
}

}  // namespace

std::string LinuxPath(std::string_view cp1251Path) {
  const std::string utf8 = ToUtf8(cp1251Path);
  std::string result;
  std::string component;
  bool absolute = !utf8.empty() && (utf8[0] == '\\' || utf8[0] == '/');
  if (absolute) result = "/";
  auto flush = [&] {
    if (component.empty()) return;
    std::string folder = result;
    std::string candidate = result + component;
    if (component != "." && component != ".." && !Exists(candidate)) {
      std::string parent = folder.empty() ? "." : folder;
      if (parent.size() > 1 && parent.back() == '/') parent.pop_back();
      candidate = result + FindIgnoringCase(parent, component);
    }
    result = candidate + "/";
    component.clear();
  };
  for (char c : utf8) {
    if (c == '\\' || c == '/') flush();
    else component += c;
  }
  flush();
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::string BackslashPath(std::string_view utf8Path) {
  std::string out = FromUtf8(utf8Path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

bool FileExists(std::string_view cp1251Path) {
  struct stat st;
  return ::stat(LinuxPath(cp1251Path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(std::string_view cp1251Path) { return Exists(LinuxPath(cp1251Path)); }

bool FolderExists(std::string_view cp1251Path) {
  struct stat st;
  return ::stat(LinuxPath(cp1251Path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(std::string_view cp1251Path, std::string& out) {
  out.clear();
  // Opened without waiting: a named pipe under a file's name would otherwise hold the open until
  // something writes into it, and the program with it. Only a regular file is read.
  const int fd = ::open(LinuxPath(cp1251Path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    // Room for the size the file has; read to its end, whatever it grew by meanwhile.
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
      else if (n == 0) break;
      else if (errno != EINTR) {
        ok = false;
        break;
      }
    }
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool WriteWholeFile(std::string_view cp1251Path, std::string_view data) {
  FILE* f = std::fopen(LinuxPath(cp1251Path).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

std::vector<TFolderEntry> ListFolder(std::string_view cp1251Path) {
  std::vector<TFolderEntry> entries;
  const std::string folder = LinuxPath(cp1251Path);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return entries;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const bool isFolder = ::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({NameOnDisk(name), isFolder});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
  return entries;
}

std::string ProgramFilePath() {
  std::string exe;
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) exe.assign(buffer, static_cast<size_t>(n));
  const std::string name = exe.substr(exe.find_last_of('/') + 1);
  if (const char* folder = std::getenv("KANDOR_PROGRAM_FOLDER"); folder && *folder) {
    char resolved[4096];
    const std::string f = ::realpath(folder, resolved) ? std::string(resolved) : std::string(folder);
    return BackslashPath(f + "/" + name);
  }
  return BackslashPath(exe);
}

}  // namespace platform
