#include "editor/win_keys.h"

#include <FL/Enumerations.H>

#include <cstddef>

namespace editor {

namespace {
// The Latin key under each Cyrillic letter of the Russian layout, by keysym 0x6c0 + i (the capital
// letters 0x6e0 + i follow the same order): ю а б ц д е ф г х и й к л м н о п я р с т у ж в ь ы з ш
// э щ ч ъ.
constexpr char kRussianPlaces[32] = {'.', 'F', ',', 'W', 'L', 'T', 'A', 'U', '[', 'B', 'Q', 'R', 'K', 'V', 'Y', 'J',
                                     'G', 'Z', 'H', 'C', 'N', 'E', ';', 'D', 'M', 'S', 'P', 'I', '\'', 'O', 'X', ']'};

int VirtualKeyOfPunctuation(int c) {
  switch (c) {
    case ';': return 0xBA;
    case '=': return 0xBB;
    case ',': return 0xBC;
    case '-': return 0xBD;
    case '.': return 0xBE;
    case '/': return 0xBF;
    case '`': return 0xC0;
    case '[': return 0xDB;
    case '\\': return 0xDC;
    case ']': return 0xDD;
    case '\'': return 0xDE;
    default: return 0;
  }
}
}  // namespace

int LatinKeyOfCyrillic(int keysym) {
  if (keysym == 0x6a3 || keysym == 0x6b3) return '`';  // ё
  if (keysym < 0x6c0 || keysym > 0x6ff) return 0;
  return kRussianPlaces[(keysym - 0x6c0) & 31];
}

int VirtualKeyOf(int key) {
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= 'A' && key <= 'Z') return key;
  if (key >= '0' && key <= '9') return key;
  if (key == ' ') return 32;
  if (key > FL_F && key <= FL_F + 24) return 111 + (key - FL_F);
  if (key >= FL_KP + '0' && key <= FL_KP + '9') return 96 + (key - FL_KP - '0');
  if (int latin = LatinKeyOfCyrillic(key)) return latin >= 'A' && latin <= 'Z' ? latin : VirtualKeyOfPunctuation(latin);
  switch (key) {
    case FL_BackSpace: return 8;
    case FL_Tab: return 9;
    case FL_Enter:
    case FL_KP_Enter: return 13;
    case FL_Shift_L:
    case FL_Shift_R: return 16;
    case FL_Control_L:
    case FL_Control_R: return 17;
    case FL_Alt_L:
    case FL_Alt_R: return 18;
    case FL_Pause: return 19;
    case FL_Caps_Lock: return 20;
    case FL_Escape: return 27;
    case FL_Page_Up: return 33;
    case FL_Page_Down: return 34;
    case FL_End: return 35;
    case FL_Home: return 36;
    case FL_Left: return 37;
    case FL_Up: return 38;
    case FL_Right: return 39;
    case FL_Down: return 40;
    case FL_Insert: return 45;
    case FL_Delete: return 46;
    case FL_KP + '*': return 106;
    case FL_KP + '+': return 107;
    case FL_KP + '-': return 109;
    case FL_KP + '.': return 110;
    case FL_KP + '/': return 111;
    default: return VirtualKeyOfPunctuation(key);
  }
}

TAccelTable AccelFromWords(const std::vector<uint16_t>& words) {
  TAccelTable table;
  for (std::size_t i = 0; i + 2 < words.size(); i += 3) table.push_back({words[i], words[i + 1], words[i + 2]});
  return table;
}

int MatchAccel(const TAccelTable& table, int virtualKey, bool shift, bool ctrl, bool alt) {
  for (const TAccelEntry& a : table) {
    if (!(a.Flags & FVIRTKEY) || a.Key != virtualKey) continue;
    if (((a.Flags & FSHIFT) != 0) != shift || ((a.Flags & FCONTROL) != 0) != ctrl || ((a.Flags & FALT) != 0) != alt)
      continue;
    return a.Command;
  }
  return -1;
}

}  // namespace editor
