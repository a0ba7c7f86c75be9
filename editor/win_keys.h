// Keys as the editor's window layer speaks them: the toolkit's key codes turned into virtual-key
// codes (the same on every keyboard layout), and accelerator tables matched against them. Headless.
#pragma once
#include <cstdint>
#include <vector>

namespace editor {

// Accelerator flags as the tables are written: virtual key, Shift, Ctrl, Alt.
enum : uint16_t { FVIRTKEY = 1, FSHIFT = 4, FCONTROL = 8, FALT = 0x10 };

// The virtual key of a toolkit key code; 0 when it has none. Cyrillic keys of a Russian layout give
// the Latin key at the same place, so Ctrl+C and Alt+F act whatever the layout.
int VirtualKeyOf(int toolkitKey);
int LatinKeyOfCyrillic(int keysym);  // 'A'..'Z' or punctuation key; 0 when not a Cyrillic letter

struct TAccelEntry {
  uint16_t Flags = 0;
  uint16_t Key = 0;
  uint16_t Command = 0;
};
using TAccelTable = std::vector<TAccelEntry>;

// Entries from triples of words (flags, key, command); a trailing incomplete triple is ignored.
TAccelTable AccelFromWords(const std::vector<uint16_t>& words);
// The command of the first entry whose key and exact Shift/Ctrl/Alt state match; -1 when none.
int MatchAccel(const TAccelTable& table, int virtualKey, bool shift, bool ctrl, bool alt);

}  // namespace editor
