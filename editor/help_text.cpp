#include "editor/help_text.h"

#include "editor/model_files.h"
#include "platform/text1251.h"

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

struct THelpParser {
  const std::string& Text;
  size_t Position = 0;
  int32_t PreviousLevel = 0;
  std::unique_ptr<THelpTopic> Current;

  // The next topic from the current position; at the end of the text a topic of level 0, which
  // ends every level of the menu.
  void ParseHelpTopic() {
    Current = std::make_unique<THelpTopic>();
    const size_t n = Text.size();
    while (Position < n && static_cast<unsigned char>(Text[Position]) < 32) ++Position;
    while (Position < n && Text[Position] == '>') ++Current->Level, ++Position;
    while (Position < n && static_cast<unsigned char>(Text[Position]) <= 32) ++Position;
    const size_t heading = Position;
    while (Position < n && !IsLineBreak(Text[Position])) ++Position;
    Current->Heading = Text.substr(heading, Position - heading);
    while (Position < n && IsLineBreak(Text[Position])) ++Position;
    const size_t body = Position;
    while (Position < n && !(Text[Position] == '>' && Position > 0 && IsLineBreak(Text[Position - 1]))) ++Position;
    Current->Body = Text.substr(body, Position - body);
    // A topic more than one level deeper than the one before it is taken one level deeper.
    if (Current->Level > PreviousLevel + 1) Current->Level = PreviousLevel + 1;
    if (Current->Level > 0) PreviousLevel = Current->Level;
  }

  void AddHelpMenuEntry(THelpTopic& parent, const std::string& title) {
    THelpTopic& topic = *Current;
    topic.FullTitle = title;
    topic.FullTitle.append(" - ").append(topic.Heading);
    const size_t number = parent.Children.size() + 1;
    topic.Caption.clear();
    if (number <= 9) topic.Caption.append(1, '&').append(1, static_cast<char>('0' + number)).append(". ");
    topic.Caption.append(topic.Heading);
    topic.IsCommand = !topic.Body.empty();
    parent.Children.push_back(std::move(Current));
  }

  void BuildHelpMenu(int32_t level, THelpTopic& parent, const std::string& title) {
    while (Current && Current->Level >= level) {
      if (Current->Level == level) {
        AddHelpMenuEntry(parent, title);
        ParseHelpTopic();
      } else {
        THelpTopic& last = *parent.Children.back();  // exists: levels grow one at a time
        std::string deeper = title;
        deeper.append(" - ").append(last.Heading);
        BuildHelpMenu(level + 1, last, deeper);
      }
    }
  }
};

}  // namespace

const std::string& HelpRootTitle() {
  static const std::string title = platform::FromUtf8("Инструкция");
  return title;
}

std::unique_ptr<THelpTopic> ParseHelpText(const std::string& text) {
  auto root = std::make_unique<THelpTopic>();
  root->FullTitle = HelpRootTitle();
  THelpParser parser{text, 0, 0, nullptr};
  // Control characters before the first topic line are skipped: a text that starts with a TAB or a
  // blank line still starts with its first topic. Any other text before the first topic line
  // belongs to no topic.
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) < 32) ++first;
  if (first < text.size() && text[first] != '>')
    while (first < text.size() && !(text[first] == '>' && (first == 0 || IsLineBreak(text[first - 1])))) ++first;
  parser.Position = first;
  parser.ParseHelpTopic();
  parser.BuildHelpMenu(1, *root, HelpRootTitle());
  return root;
}

bool ReadHelpFile(const std::string& programFolderUtf8, std::string& text) {
  const std::string relative = "Help/HelpVitral.txt";
  if (editor::ReadModelFile(relative, text) == editor::TReadResult::Ok) return true;
  return !programFolderUtf8.empty() &&
         editor::ReadModelFile(programFolderUtf8 + "/" + relative, text) == editor::TReadResult::Ok;
}
