// The help text that ships with the program against the cab's own keys: every key the cab view
// takes is described, and the text is Windows-1251 with CR LF line ends as the help window reads it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cab/game.h"
#include "platform/files.h"
#include "platform/text1251.h"

namespace {

std::string ShippedHelp() {
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(KANDOR_DATA_FOLDER "/Help/HelpGame.txt", text));
  return text;
}

// The lines of the key list: they begin with two blanks, the keys come before the dash.
std::vector<std::vector<std::string>> KeyLines(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  const std::string dash = platform::FromUtf8(" — ");
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    const size_t d = line.find(dash);
    if (line.rfind("  ", 0) != 0 || d == std::string::npos) continue;
    std::istringstream keys(line.substr(0, d));
    std::vector<std::string> words;
    for (std::string w; keys >> w;) words.push_back(w);
    out.push_back(words);
  }
  return out;
}

}  // namespace

TEST(HelpText, EveryKeyOfTheCabIsDescribed) {
  const std::string text = ShippedHelp();
  // The cab's keys by the keys that give them, each named as on the keyboard.
  std::map<int32_t, std::string> names = {{VirtualKeyOf(0xff0d), "Enter"},
                                          {VirtualKeyOf(0xffc9), "F12"},
                                          {VirtualKeyOf(' '), platform::FromUtf8("Пробел")}};
  for (int32_t c = 0x21; c <= 0x7e; ++c) {
    const int32_t vk = VirtualKeyOf(c);
    if (vk != 0 && !names.count(vk)) names[vk] = std::string(1, static_cast<char>(c));
  }
  ASSERT_EQ(names.size(), 12u);
  const auto lines = KeyLines(text);
  for (const auto& [vk, name] : names) {
    bool found = false;
    for (const auto& words : lines)
      for (const std::string& w : words) found = found || w == name;
    EXPECT_TRUE(found) << "key " << vk << " (" << platform::ToUtf8(name) << ") is not in the help";
  }
}

TEST(HelpText, IsWindows1251WithCrLfLineEnds) {
  const std::string text = ShippedHelp();
  ASSERT_FALSE(text.empty());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare LF at byte " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a bare CR at byte " << i;
    }
  }
  // Russian text in one byte a letter: the words of the pause menu are there as the program writes them.
  EXPECT_NE(text.find(platform::FromUtf8("ВРУЧНУЮ")), std::string::npos);
  EXPECT_NE(text.find(platform::FromUtf8("Игра на паузе")), std::string::npos);
}
