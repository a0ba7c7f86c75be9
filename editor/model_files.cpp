#include "editor/model_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/text1251.h"

namespace editor {

namespace {

TFileWriter& Writer() {
  static TFileWriter writer;
  return writer;
}

long WriteSome(int fd, const char* data, size_t size) {
  if (Writer()) return Writer()(fd, data, size);
  return static_cast<long>(::write(fd, data, size));
}

TTempFileMaker& TempMaker() {
  static TTempFileMaker maker;
  return maker;
}

int MakeTempFile(char* nameTemplate) {
  if (TempMaker()) return TempMaker()(nameTemplate);
  return ::mkstemp(nameTemplate);
}

// Writes all bytes; false on the first failure.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const long n = WriteSome(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The temporary name beside the file: "." + the name + ".XXXXXX", the name cut so that the whole
// stays within the folder's limit on a name's length (a name of 248 bytes or more would not).
std::string TempNameFor(const std::string& folder, const std::string& base) {
  long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;
  const size_t room = static_cast<size_t>(std::max(1L, limit - 8));
  return folder + "/." + base.substr(0, room) + ".XXXXXX";
}

// Writes the file itself: the whole text's room reserved first, then the text over the old one,
// the rest cut off, synced. The file keeps its inode, its links and its mode.
TSaveResult WriteInPlace(const std::string& target, std::string_view data, bool exists, mode_t mode) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | (exists ? 0 : O_CREAT | O_EXCL), mode);
  if (fd < 0) return exists ? TSaveResult::WriteFailed : TSaveResult::CannotCreate;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return TSaveResult::NotRegular;
  }
  const off_t size = static_cast<off_t>(data.size());
  int reserved = size > 0 ? ::posix_fallocate(fd, 0, size) : 0;
  if (reserved == EOPNOTSUPP || reserved == EINVAL) reserved = 0;  // no reservation on this file system
  if (reserved != 0) {
    // Nothing of the old text was overwritten; whatever the reservation added goes again.
    [[maybe_unused]] const int cut = ::ftruncate(fd, st.st_size);  // at best: the failure is reported anyway
    ::close(fd);
    return TSaveResult::WriteFailed;
  }
  const bool ok = WriteAll(fd, data) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok) return TSaveResult::WriteFailed;
  return TSaveResult::Ok;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links to the name that finally holds the data (which need not exist yet).
bool ResolveLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), PATH_MAX);
    if (n <= 0) return false;
    const std::string link(buffer.data(), static_cast<size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  return false;  // a loop of links
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void SetFileWriter(TFileWriter writer) { Writer() = std::move(writer); }
void SetTempFileMaker(TTempFileMaker maker) { TempMaker() = std::move(maker); }

bool PathExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string WithCrLfBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

TReadResult ReadModelFile(const std::string& path, std::string& out) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return errno == ENOENT ? TReadResult::Missing : TReadResult::Unreadable;
  if (!S_ISREG(st.st_mode)) return TReadResult::NotRegular;
  if (static_cast<unsigned long long>(st.st_size) > MaxModelFileSize) return TReadResult::TooLarge;
  // O_NONBLOCK: should the name have become a FIFO since the stat, the open still returns.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return TReadResult::Unreadable;
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return TReadResult::NotRegular;
  }
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return TReadResult::Unreadable;
    }
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > MaxModelFileSize) {
      ::close(fd);
      return TReadResult::TooLarge;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (text.find('\0') != std::string::npos) return TReadResult::HasNul;
  out = std::move(text);
  return TReadResult::Ok;
}

TSaveResult SaveModelFile(const std::string& path, std::string_view data) {
  std::string target = path;
  if (target.empty() || !ResolveLinks(target)) return TSaveResult::CannotCreate;
  mode_t mode;
  struct stat st;
  bool exists = false;
  if (::stat(target.c_str(), &st) == 0) {
    exists = true;
    if (!S_ISREG(st.st_mode)) return TSaveResult::NotRegular;
    // Root may write anything; a file that nobody may write is still the user's wish to keep it.
    if ((st.st_mode & 0222) == 0) return TSaveResult::ReadOnly;
    mode = st.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = NewFileMode();
  } else {
    return TSaveResult::CannotCreate;
  }

  const std::string folder = FolderOf(target);
  // A file with other hard links is written in place: a rename would give this name a new file and
  // leave the old text under the other names.
  if (exists && st.st_nlink > 1) return WriteInPlace(target, data, true, mode);
  const std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  std::string temp = TempNameFor(folder, base);
  const int fd = MakeTempFile(temp.data());
  if (fd < 0) {
    // A folder that admits no new file (its permissions, a name limit the file system keeps to
    // itself): the file, when it may be written, is written in place.
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENAMETOOLONG)
      return WriteInPlace(target, data, exists, mode);
    return TSaveResult::CannotCreate;
  }
  auto fail = [&] {
    ::close(fd);
    ::unlink(temp.c_str());
    return TSaveResult::WriteFailed;
  };
  if (!WriteAll(fd, data)) return fail();
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail();
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return TSaveResult::WriteFailed;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return TSaveResult::WriteFailed;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return TSaveResult::Ok;
}

std::string AbsolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::vector<char> buffer(PATH_MAX + 1);
    const char* cwd = ::getcwd(buffer.data(), buffer.size());
    full = std::string(cwd ? cwd : "") + "/" + full;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    const size_t slash = full.find('/', i);
    const std::string part = full.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    i = slash + 1;
  }
  std::string result;
  for (const std::string& p : parts) result += "/" + p;
  return result.empty() ? "/" : result;
}

bool FileListedBefore(std::string_view a, std::string_view b) {
  const bool upA = a == ".." || a == "../", upB = b == ".." || b == "../";
  if (upA != upB) return upA;
  const std::string x = platform::UpperCase1251(platform::FromUtf8(a));
  const std::string y = platform::UpperCase1251(platform::FromUtf8(b));
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (digit(x[i]) && digit(y[j])) {
      size_t endX = i, endY = j;
      while (endX < x.size() && digit(x[endX])) ++endX;
      while (endY < y.size() && digit(y[endY])) ++endY;
      while (i + 1 < endX && x[i] == '0') ++i;  // the number without its leading zeros
      while (j + 1 < endY && y[j] == '0') ++j;
      if (endX - i != endY - j) return endX - i < endY - j;
      if (const int c = x.compare(i, endX - i, y, j, endY - j); c != 0) return c < 0;
      i = endX;
      j = endY;
      continue;
    }
    const auto c = static_cast<unsigned char>(x[i]), d = static_cast<unsigned char>(y[j]);
    if (c != d) return c < d;
    ++i;
    ++j;
  }
  if (x.size() - i != y.size() - j) return x.size() - i < y.size() - j;
  return a < b;  // bytes compare unsigned here
}

}  // namespace editor
