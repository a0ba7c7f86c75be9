// The file commands as a state machine driven by scripted answers, over a real temporary folder;
// and the reading and the safe saving of model files underneath them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "editor/model_files.h"
#include "models/folders.h"
#include "tests/editor/editor_test_support.h"
#include "tests/support/map_writer.h"

using platform::TBoxAnswer;
using namespace editor;

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

size_t EntriesIn(const std::string& folder) {
  size_t n = 0;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* e = dir ? ::readdir(dir) : nullptr) n += e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)) ? 0 : 1;
  if (dir) ::closedir(dir);
  return n;
}

}  // namespace

// ---------------------------------------------------------------- reading and saving files

TEST(ModelFiles, ReadRefusesWhatIsNoModelText) {
  testing_support::TTempFolder dir;
  const std::string d = dir.Path();
  WriteBytes(d + "/good.md", "end\r\nend\r\n");
  WriteBytes(d + "/nul.md", std::string("end\0end", 7));
  ::mkdir((d + "/folder.md").c_str(), 0755);
  ::mkfifo((d + "/fifo.md").c_str(), 0644);
  {
    const int fd = ::open((d + "/huge.md").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(MaxModelFileSize) + 1), 0);  // sparse: no disk used
    ::close(fd);
  }
  struct TCase {
    const char* Name;
    TReadResult Result;
  } cases[] = {
      {"good.md", TReadResult::Ok},         {"missing.md", TReadResult::Missing},
      {"nul.md", TReadResult::HasNul},      {"folder.md", TReadResult::NotRegular},
      {"fifo.md", TReadResult::NotRegular}, {"huge.md", TReadResult::TooLarge},
  };
  for (const TCase& c : cases) {
    std::string text = "untouched";
    EXPECT_EQ(ReadModelFile(d + "/" + c.Name, text), c.Result) << c.Name;
    EXPECT_EQ(text, c.Result == TReadResult::Ok ? "end\r\nend\r\n" : "untouched") << c.Name;
  }
}

TEST(ModelFiles, SaveReplacesKeepingModeAndFollowingLinks) {
  testing_support::TTempFolder dir;
  const std::string d = dir.Path();
  WriteBytes(d + "/a.md", "old");
  ::chmod((d + "/a.md").c_str(), 0640);
  ASSERT_EQ(SaveModelFile(d + "/a.md", "new text"), TSaveResult::Ok);
  EXPECT_EQ(ReadBytes(d + "/a.md"), "new text");
  EXPECT_EQ(ModeOf(d + "/a.md"), 0640u);

  // Through a link: the target gets the text, the link stays a link.
  ::mkdir((d + "/real").c_str(), 0755);
  WriteBytes(d + "/real/b.md", "b old");
  ASSERT_EQ(::symlink("real/b.md", (d + "/link.md").c_str()), 0);
  ASSERT_EQ(SaveModelFile(d + "/link.md", "b new"), TSaveResult::Ok);
  EXPECT_EQ(ReadBytes(d + "/real/b.md"), "b new");
  struct stat st {};
  ASSERT_EQ(::lstat((d + "/link.md").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // A new file, and no temporary left behind anywhere.
  ASSERT_EQ(SaveModelFile(d + "/c.md", ""), TSaveResult::Ok);
  EXPECT_EQ(ReadBytes(d + "/c.md"), "");
  EXPECT_EQ(EntriesIn(d), 4u);  // a.md, real, link.md, c.md
  EXPECT_EQ(EntriesIn(d + "/real"), 1u);
}

TEST(ModelFiles, FailedSaveLeavesTheOldFile) {
  testing_support::TTempFolder dir;
  const std::string d = dir.Path();
  const std::string old = U("старый текст\r\nend\r\n");
  WriteBytes(d + "/ro.md", old);
  ::chmod((d + "/ro.md").c_str(), 0444);
  EXPECT_EQ(SaveModelFile(d + "/ro.md", "x"), TSaveResult::ReadOnly);
  EXPECT_EQ(ReadBytes(d + "/ro.md"), old);

  ::mkdir((d + "/dir.md").c_str(), 0755);
  EXPECT_EQ(SaveModelFile(d + "/dir.md", "x"), TSaveResult::NotRegular);
  EXPECT_EQ(SaveModelFile(d + "/no/such/folder.md", "x"), TSaveResult::CannotCreate);

  // The disk fills up halfway through the text.
  WriteBytes(d + "/w.md", old);
  size_t written = 0;
  SetFileWriter([&written](int fd, const char* data, size_t size) -> long {
    if (written >= 5) {
      errno = ENOSPC;
      return -1;
    }
    const size_t n = std::min<size_t>(size, 5 - written);
    written += n;
    return static_cast<long>(::write(fd, data, n));
  });
  EXPECT_EQ(SaveModelFile(d + "/w.md", std::string(100000, 'z')), TSaveResult::WriteFailed);
  SetFileWriter(nullptr);
  EXPECT_EQ(ReadBytes(d + "/w.md"), old);
  EXPECT_EQ(EntriesIn(d), 3u);  // ro.md, dir.md, w.md: the temporary is gone
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// A name of 248 to 255 bytes: the temporary name beside it is cut to the folder's limit, and the save
// stays a safe one (a new file renamed over the old).
TEST(ModelFiles, SaveUnderTheLongestNames) {
  testing_support::TTempFolder dir;
  const std::string d = dir.Path();
  for (size_t letters : {123u, 124u, 126u}) {  // 2 bytes each, and ".md": 249, 251 and 255 bytes
    std::string name;
    for (size_t i = 0; i < letters; ++i) name += "ж";
    name += ".md";
    SCOPED_TRACE(name.size());
    const std::string path = d + "/" + name;
    ASSERT_EQ(SaveModelFile(path, "first"), TSaveResult::Ok);
    const ino_t before = InodeOf(path);
    ASSERT_EQ(SaveModelFile(path, "second"), TSaveResult::Ok);
    EXPECT_EQ(ReadBytes(path), "second");
    EXPECT_NE(InodeOf(path), before);
    ::unlink(path.c_str());
    EXPECT_EQ(EntriesIn(d), 0u);
  }
}

// A file with other hard links is written in place: every name keeps the one file and its new text.
TEST(ModelFiles, TheChoosersOrder) {
  // Shuffled, then sorted: the folder up first, numbers by value, Latin before Cyrillic, case ignored
  // (a tie in all but case by the bytes), a name that is the start of another before it.
  const std::vector<std::string> ordered = {"..",    "7.md",  "08.md", "9.md", "10.md", "A.md", "a.md",
                                            "ab.md", "b",     "b.md",  "а.md", "Б.md",  "б.md", "Город"};
  std::vector<std::string> names(ordered.rbegin(), ordered.rend());
  std::swap(names[2], names[9]);
  std::stable_sort(names.begin(), names.end(), FileListedBefore);
  EXPECT_EQ(names, ordered);
  for (const std::string& x : ordered) EXPECT_FALSE(FileListedBefore(x, x)) << x;
  EXPECT_TRUE(FileListedBefore("../", "!.md"));
  EXPECT_FALSE(FileListedBefore("!.md", ".."));
}

TEST(ModelFiles, SaveKeepsHardLinks) {
  testing_support::TTempFolder dir;
  const std::string d = dir.Path();
  WriteBytes(d + "/a.md", "old text that is longer");
  ::chmod((d + "/a.md").c_str(), 0640);
  ASSERT_EQ(::link((d + "/a.md").c_str(), (d + "/b.md").c_str()), 0);
  const ino_t inode = InodeOf(d + "/a.md");
  ASSERT_EQ(SaveModelFile(d + "/a.md", "new"), TSaveResult::Ok);
  EXPECT_EQ(ReadBytes(d + "/a.md"), "new");
  EXPECT_EQ(ReadBytes(d + "/b.md"), "new");
  EXPECT_EQ(InodeOf(d + "/a.md"), inode);
  EXPECT_EQ(ModeOf(d + "/a.md"), 0640u);
  ASSERT_EQ(SaveModelFile(d + "/b.md", "a new and longer text"), TSaveResult::Ok);
  EXPECT_EQ(ReadBytes(d + "/a.md"), "a new and longer text");
  EXPECT_EQ(EntriesIn(d), 2u);
}

// A folder that admits no new file: a writable file in it is written in place; a new file cannot be
// made there. The cost of writing in place: a write that fails halfway leaves the new text's start
// over the old text.
TEST(ModelFiles, SaveInAFolderThatAdmitsNoNewFile) {
  testing_support::TTempFolder dir;
  const std::string d = dir.Path();
  WriteBytes(d + "/m.md", "old old old old");
  const ino_t inode = InodeOf(d + "/m.md");
  SetTempFileMaker([](char*) {
    errno = EACCES;
    return -1;
  });
  EXPECT_EQ(SaveModelFile(d + "/m.md", "new"), TSaveResult::Ok);
  EXPECT_EQ(ReadBytes(d + "/m.md"), "new");
  EXPECT_EQ(InodeOf(d + "/m.md"), inode);
  EXPECT_EQ(SaveModelFile(d + "/m.md", "a longer new text"), TSaveResult::Ok);
  EXPECT_EQ(ReadBytes(d + "/m.md"), "a longer new text");

  WriteBytes(d + "/w.md", "0123456789");
  SetFileWriter([](int fd, const char* data, size_t) -> long {
    static bool first = true;
    if (!first) {
      errno = EIO;
      return -1;
    }
    first = false;
    return static_cast<long>(::write(fd, data, 3));
  });
  EXPECT_EQ(SaveModelFile(d + "/w.md", "abcdef"), TSaveResult::WriteFailed);
  SetFileWriter(nullptr);
  EXPECT_EQ(ReadBytes(d + "/w.md"), "abc3456789");
  // Other failures to make the temporary file (a full disk) still save nothing.
  SetTempFileMaker([](char*) {
    errno = ENOSPC;
    return -1;
  });
  EXPECT_EQ(SaveModelFile(d + "/m.md", "x"), TSaveResult::CannotCreate);
  EXPECT_EQ(ReadBytes(d + "/m.md"), "a longer new text");
  SetTempFileMaker(nullptr);

  // The real thing, where permissions bind (not for root).
  if (::geteuid() != 0) {
    ::mkdir((d + "/ro").c_str(), 0755);
    WriteBytes(d + "/ro/r.md", "old");
    ::chmod((d + "/ro").c_str(), 0555);
    EXPECT_EQ(SaveModelFile(d + "/ro/r.md", "new"), TSaveResult::Ok);
    EXPECT_EQ(ReadBytes(d + "/ro/r.md"), "new");
    EXPECT_EQ(SaveModelFile(d + "/ro/n.md", "new"), TSaveResult::CannotCreate);
    ::chmod((d + "/ro").c_str(), 0755);
  }
}

TEST(ModelFiles, AbsolutePathFoldsDots) {
  EXPECT_EQ(AbsolutePath("/a/./b/../c.md"), "/a/c.md");
  EXPECT_EQ(AbsolutePath("/../x"), "/x");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(AbsolutePath("m/t.md"), AbsolutePath(std::string(cwd) + "/m/t.md"));
}

// ---------------------------------------------------------------- the commands

class FileCommands : public EditorCommandsTest {
 protected:
  void SetUp() override {
    EditorCommandsTest::SetUp();
    d = dir.Path();
  }
  std::string Name1251(const std::string& utf8) {
    std::string n;
    EXPECT_TRUE(EditorFileName(utf8, n));
    return n;
  }
  testing_support::TTempFolder dir;
  std::string d;
};

TEST_F(FileCommands, StartWithoutArgumentIsANewFile) {
  editor.Value = "junk";
  ASSERT_TRUE(FileNew());
  EXPECT_EQ(editor.Value, "");
  EXPECT_EQ(FileName, U("Новый файл"));
  EXPECT_EQ(Caption(), "Редактор моделей - Новый файл");
  EXPECT_FALSE(TextModified);
}

// Cyrillic text with CR LF line breaks comes back byte for byte after open and save.
TEST_F(FileCommands, CommandLineFileOpensAndSavesByteForByte) {
  const std::string bytes = U("/ модель с комментарием\r\nWidth 2.5\r\nend\r\nend\r\nc 255 0 0\r\n\r\n");
  WriteBytes(d + "/Трамвай.md", bytes);
  CommandLineArgs = {d + "/Трамвай.md"};
  ASSERT_TRUE(FileNew());
  EXPECT_EQ(editor.Value, bytes);
  EXPECT_EQ(FileName, Name1251(d + "/Трамвай.md"));
  EXPECT_EQ(Caption(), "Редактор моделей - Трамвай.md");
  EXPECT_EQ(ModelNamePart, U("Трамвай"));
  EXPECT_FALSE(TextModified);
  WriteBytes(d + "/Трамвай.md", "changed on disk");
  ASSERT_TRUE(FileSave());
  EXPECT_EQ(ReadBytes(d + "/Трамвай.md"), bytes);
  // The command line is read once: the next New is an empty text.
  ASSERT_TRUE(FileNew());
  EXPECT_EQ(FileName, U("Новый файл"));
  EXPECT_EQ(editor.Value, "");
}

// A model written here with LF line ends (or a mix) opens line by line, and is saved with CR LF.
TEST_F(FileCommands, LinesEndedByLfAloneOpenAsLines) {
  struct TCase {
    std::string File, Text;
  } cases[] = {
      {"a\nb\nc", "a\r\nb\r\nc"},
      {"/ c\r\nq 1\n\nend\n", "/ c\r\nq 1\r\n\r\nend\r\n"},
      {"\nx\r\r\n", "\r\nx\r\r\n"},  // CR alone is a line end of the text already
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    WriteBytes(d + "/lf.md", c.File);
    dialogNames.push_back(d + "/lf.md");
    ASSERT_TRUE(FileOpen());
    EXPECT_EQ(editor.Value, c.Text);
    EXPECT_FALSE(TextModified);
    ASSERT_TRUE(FileSave());
    EXPECT_EQ(ReadBytes(d + "/lf.md"), c.Text);
  }
}

TEST_F(FileCommands, CommandLineNames) {
  WriteBytes(d + "/nul.md", std::string("a\0b", 3));
  ::mkdir((d + "/sub").c_str(), 0755);
  ::mkdir((d + "/sub/tram").c_str(), 0755);
  struct TCase {
    std::string Arg;
    bool OpenError;
    std::string Name;  // "" = "Новый файл"
  } cases[] = {
      {d + "/nul.md", true, ""},                    // exists, cannot be read as a model
      {d + "/sub", true, ""},                       // a folder
      {d + "/new.md", false, d + "/new.md"},        // does not exist: a new text under that name
      {d + "/模型.md", true, ""},                   // no cp1251 form
  };
  for (const TCase& c : cases) {
    ResetFileCommands();
    FileExtension = "md";
    AppTitle = U("Редактор моделей");
    editor.Value = "x";
    boxes.clear();
    CommandLineArgs = {c.Arg};
    if (c.OpenError) answers.push_back(TBoxAnswer::Ok);
    ASSERT_TRUE(FileNew()) << c.Arg;
    EXPECT_EQ(boxes.size(), c.OpenError ? 1u : 0u) << c.Arg;
    if (c.OpenError) {
      EXPECT_EQ(boxes[0].Icon, platform::TBoxIcon::Error);
    }
    EXPECT_EQ(FileName, c.Name.empty() ? U("Новый файл") : Name1251(c.Name)) << c.Arg;
    EXPECT_EQ(editor.Value, "") << c.Arg;
    EXPECT_FALSE(TextModified);
  }
  // F2 on the new name writes there, without a dialog.
  editor.Value = "end\r\nend\r\n";
  ResetFileCommands();
  FileExtension = "md";
  CommandLineArgs = {d + "/new.md"};
  ASSERT_TRUE(FileNew());
  editor.Value = "end\r\nend\r\n";
  ASSERT_TRUE(FileSave());
  EXPECT_EQ(ReadBytes(d + "/new.md"), "end\r\nend\r\n");
}

// A relative name is made absolute before its folders become the model's folder parts.
TEST_F(FileCommands, RelativeCommandLineNameGivesModelFolders) {
  ::mkdir((d + "/city").c_str(), 0755);
  ::mkdir((d + "/city/tram").c_str(), 0755);
  WriteBytes(d + "/city/tram/body.md", "end\r\nend\r\n");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(d.c_str()), 0);
  CommandLineArgs = {"city/tram/body.md"};
  const bool ok = FileNew();
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ModelNamePart, "body");
  EXPECT_EQ(ModelSubFolderPart, "tram");
  EXPECT_EQ(ModelFolderPart, "city");
  EXPECT_EQ(FileName, Name1251(d + "/city/tram/body.md"));
}

// The changed-file question of New, Open and closing: every answer.
TEST_F(FileCommands, ChangedFileQuestion) {
  WriteBytes(d + "/a.md", "a");
  WriteBytes(d + "/b.md", "b");
  struct TCase {
    const char* Command;
    TBoxAnswer Answer;
    bool Result;
    bool DialogForSave;  // Yes asks for a name although the text has one (New)
  } cases[] = {
      {"new", TBoxAnswer::Cancel, false, false}, {"new", TBoxAnswer::No, true, false},
      {"new", TBoxAnswer::Yes, true, true},      {"open", TBoxAnswer::Cancel, false, false},
      {"open", TBoxAnswer::No, true, false},     {"open", TBoxAnswer::Yes, true, false},
      {"close", TBoxAnswer::Cancel, false, false}, {"close", TBoxAnswer::No, true, false},
      {"close", TBoxAnswer::Yes, true, false},
  };
  for (const TCase& c : cases) {
    const std::string cmd = c.Command;
    SCOPED_TRACE(cmd + " " + std::to_string(static_cast<int>(c.Answer)));
    WriteBytes(d + "/a.md", "a");
    ResetFileCommands();
    FileExtension = "md";
    CommandLineArgs = {d + "/a.md"};
    ASSERT_TRUE(FileNew());
    editor.Value = "edited";
    TextModified = true;
    boxes.clear();
    dialogModes.clear();
    answers.push_back(c.Answer);
    if (c.DialogForSave) dialogNames.push_back(d + "/a.md");  // same name: no replace question
    if (cmd == "open" && c.Answer != TBoxAnswer::Cancel) dialogNames.push_back(d + "/b.md");
    bool result = false;
    if (cmd == "new") result = FileNew();
    else if (cmd == "open") result = FileOpen();
    else result = QueryClose();
    EXPECT_EQ(result, c.Result);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(platform::ToUtf8(boxes[0].Text), "Файл '" + d + "/a.md' был изменён. Сохранить?");
    EXPECT_EQ(boxes[0].Buttons, platform::TBoxButtons::YesNoCancel);
    EXPECT_EQ(ReadBytes(d + "/a.md"), c.Answer == TBoxAnswer::Yes ? "edited" : "a");
    if (c.DialogForSave) {
      EXPECT_EQ(dialogModes.front(), 1);
    }
    if (cmd == "close" && c.Answer == TBoxAnswer::Yes) {
      EXPECT_FALSE(TextModified);
    }
    if (!c.Result) {
      EXPECT_EQ(editor.Value, "edited");
      EXPECT_TRUE(TextModified);
    }
  }
}

// A failed open changes nothing: text, name and modified flag stay, and F2 still saves the text.
TEST_F(FileCommands, FailedOpenChangesNothing) {
  WriteBytes(d + "/a.md", "a text");
  WriteBytes(d + "/nul.md", std::string("x\0y", 3));
  CommandLineArgs = {d + "/a.md"};
  ASSERT_TRUE(FileNew());
  editor.Value = "a text, edited";
  TextModified = true;
  for (const std::string& bad : {d + "/missing.md", d + "/nul.md", d + "/Ω≈.md"}) {
    SCOPED_TRACE(bad);
    boxes.clear();
    answers = {TBoxAnswer::No, TBoxAnswer::Ok};  // don't save; the open error
    dialogNames.push_back(bad);
    EXPECT_FALSE(FileOpen());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Icon, platform::TBoxIcon::Error);
    EXPECT_EQ(platform::ToUtf8(boxes[1].Text), "Ошибка при открытии файла " + platform::ToUtf8(U(bad.c_str())) + "!");
    EXPECT_EQ(editor.Value, "a text, edited");
    EXPECT_EQ(FileName, Name1251(d + "/a.md"));
    EXPECT_TRUE(TextModified);
  }
  ASSERT_TRUE(FileSave());
  EXPECT_EQ(ReadBytes(d + "/a.md"), "a text, edited");
}

TEST_F(FileCommands, OpenAddsTheExtensionAndClearsModified) {
  WriteBytes(d + "/tram.md", "end\r\n");
  dialogNames.push_back(d + "/tram");
  ASSERT_TRUE(FileOpen());
  EXPECT_EQ(editor.Value, "end\r\n");
  EXPECT_EQ(FileName, Name1251(d + "/tram.md"));
  EXPECT_EQ(Caption(), "Редактор моделей - tram.md");
  EXPECT_FALSE(TextModified);
  EXPECT_EQ(dialogModes, std::vector<int>{0});
  // The next dialog starts in the folder of the file chosen last.
  dialogNames.push_back("");
  EXPECT_FALSE(FileOpen());
  EXPECT_EQ(dialogFolders.back(), d + "/");
}

TEST_F(FileCommands, SaveAsQuestionsAndNames) {
  WriteBytes(d + "/other.md", "other");
  WriteBytes(d + "/locked.md", "locked");
  ::chmod((d + "/locked.md").c_str(), 0);  // unreadable, yet it exists: the question is asked
  editor.Value = "mine";
  // A new text: F2 asks for a name; the name without an extension gets ".md".
  dialogNames.push_back(d + "/mine");
  ASSERT_TRUE(FileSave());
  EXPECT_EQ(ReadBytes(d + "/mine.md"), "mine");
  EXPECT_EQ(Caption(), "Редактор моделей - mine.md");
  // Save as to the same name asks nothing.
  dialogNames.push_back(d + "/mine.md");
  ASSERT_TRUE(FileSaveAs());
  EXPECT_TRUE(boxes.empty());
  // To another existing file: the replace question; No keeps the old name and the other file.
  dialogNames.push_back(d + "/other.md");
  answers.push_back(TBoxAnswer::No);
  EXPECT_FALSE(FileSaveAs());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(platform::ToUtf8(boxes[0].Text),
            "Файл '" + d + "/other.md уже существует. Заменить?");
  EXPECT_EQ(boxes[0].Buttons, platform::TBoxButtons::YesNo);
  EXPECT_EQ(FileName, Name1251(d + "/mine.md"));
  EXPECT_EQ(ReadBytes(d + "/other.md"), "other");
  dialogNames.push_back(d + "/locked.md");
  answers.push_back(TBoxAnswer::No);
  EXPECT_FALSE(FileSaveAs());
  EXPECT_EQ(boxes.size(), 2u);
  // Yes replaces it.
  dialogNames.push_back(d + "/other.md");
  answers.push_back(TBoxAnswer::Yes);
  ASSERT_TRUE(FileSaveAs());
  EXPECT_EQ(ReadBytes(d + "/other.md"), "mine");
  EXPECT_EQ(FileName, Name1251(d + "/other.md"));
  // A cancelled dialog changes nothing.
  dialogNames.push_back("");
  EXPECT_FALSE(FileSaveAs());
  EXPECT_EQ(FileName, Name1251(d + "/other.md"));
}

// A save that fails keeps the file, reports, and leaves the text modified; Save as keeps the new
// name so that the next F2 tries it again.
TEST_F(FileCommands, FailedSave) {
  WriteBytes(d + "/a.md", "a");
  CommandLineArgs = {d + "/a.md"};
  ASSERT_TRUE(FileNew());
  editor.Value = "a, edited";
  TextModified = true;
  SetFileWriter([](int, const char*, size_t) -> long {
    errno = EIO;
    return -1;
  });
  answers.push_back(TBoxAnswer::Ok);
  EXPECT_FALSE(FileSave());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(platform::ToUtf8(boxes[0].Text), "Ошибка при сохранении файла!");
  EXPECT_EQ(boxes[0].Icon, platform::TBoxIcon::Error);
  EXPECT_TRUE(TextModified);
  EXPECT_EQ(ReadBytes(d + "/a.md"), "a");

  dialogNames.push_back(d + "/b.md");
  answers.push_back(TBoxAnswer::Ok);
  EXPECT_FALSE(FileSaveAs());
  EXPECT_EQ(FileName, Name1251(d + "/b.md"));
  EXPECT_FALSE(PathExists(d + "/b.md"));
  SetFileWriter(nullptr);
  ASSERT_TRUE(FileSave());
  EXPECT_EQ(ReadBytes(d + "/b.md"), "a, edited");
  EXPECT_FALSE(TextModified);

  // A name with no cp1251 form is refused before anything is written.
  dialogNames.push_back(d + "/模型.md");
  answers.push_back(TBoxAnswer::Ok);
  EXPECT_FALSE(FileSaveAs());
  EXPECT_EQ(platform::ToUtf8(boxes.back().Text), "Ошибка при сохранении файла!");
  EXPECT_EQ(FileName, Name1251(d + "/b.md"));
}
