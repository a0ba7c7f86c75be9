// The editor's help: a plain text whose topic lines (one or more '>' at a line's start, their number
// the level) become a menu of topics; choosing one shows its body.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct THelpTopic {
  int32_t Level = 0;
  std::string Heading;
  std::string FullTitle;  // the parent's title, " - ", the heading
  std::string Body;       // up to the next topic line, line breaks included
  std::string Caption;    // "&1. Heading" for the first nine children of a parent
  bool IsCommand = false; // a topic with a body is a menu command; one without holds its children
  std::vector<std::unique_ptr<THelpTopic>> Children;
};

// The menu tree of a help text (cp1251). The root's title is "Инструкция".
std::unique_ptr<THelpTopic> ParseHelpText(const std::string& text);

const std::string& HelpRootTitle();  // "Инструкция"

// Reads "Help\HelpVitral.txt" from the current folder, else from the program's folder; false when
// neither can be read.
bool ReadHelpFile(const std::string& programFolderUtf8, std::string& text);
