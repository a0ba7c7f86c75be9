#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace platform {

namespace {

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

TWriteFn& Writer() {
  static TWriteFn writer = WriteAll;
  return writer;
}

}  // namespace

void SetReplaceFileWriter(TWriteFn write) { Writer() = write ? write : WriteAll; }

namespace {

enum class TFinish { Rename, Link };

// Writes data to a temporary file beside target, flushed to the disk, and puts it in place: a
// rename over what the name held, or a link that fails when the name is taken.
TNewFile WriteThroughTemp(std::string target, std::string_view data, TFinish finish) {
  // A link is followed to the file it names, which is replaced: the link stays a link.
  struct stat about;
  if (::lstat(target.c_str(), &about) == 0 && S_ISLNK(about.st_mode))
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  // The new file keeps the permissions of the one it replaces (an ordinary file's when there is none).
  const mode_t mode = ::stat(target.c_str(), &about) == 0 && S_ISREG(about.st_mode) ? (about.st_mode & 07777) : 0644;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return TNewFile::Failed;
  bool ok = Writer()(fd, data.data(), data.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // mkstemp makes the file private.
  ok = ok && ::chmod(temp.c_str(), mode) == 0;
  bool taken = false;
  if (ok && finish == TFinish::Rename) {
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
  } else if (ok) {
    ok = ::link(temp.c_str(), target.c_str()) == 0;
    if (ok) ::unlink(temp.c_str());
    else if (errno == EEXIST) taken = true;
    // A file system without hard links (a memory stick's): renamed as ReplaceFile does, the name
    // taken only if no file held it a moment ago.
    else ok = ::rename(temp.c_str(), target.c_str()) == 0;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return taken ? TNewFile::Taken : TNewFile::Failed;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return TNewFile::Written;
}

}  // namespace

bool ReplaceFile(std::string_view cp1251Path, std::string_view data) {
  return WriteThroughTemp(LinuxPath(cp1251Path), data, TFinish::Rename) == TNewFile::Written;
}

TNewFile WriteNewFile(std::string_view cp1251Path, std::string_view data) {
  return WriteThroughTemp(LinuxPath(cp1251Path), data, TFinish::Link);
}

}  // namespace platform
