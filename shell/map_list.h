// The maps offered to the user: every .tr file (any case) directly inside a folder directly below
// the program folder, except the folder "Tmp" and files whose names begin with "AutoSave".
#pragma once
#include <string>
#include <vector>

// Entries "folder\file.tr" (cp1251), sorted as the chooser's list shows them.
std::vector<std::string> ListMaps(const std::string& programFolder);

// The entry of the list that names the same file as `file1251` (a map named on the command line, as
// the user typed it: relative, another case, through a link); empty when no entry does.
std::string MapListEntryOf(const std::string& programFolder, const std::string& file1251);
