// Keys and accelerators of the window layer, headless: the key translation table, exact modifier
// matching, and the sizing clamp.
#include <gtest/gtest.h>

#include <set>

#include <FL/Enumerations.H>

#include "editor/edit_keys.h"
#include "editor/win_api.h"
#include "editor/win_keys.h"

namespace editor {
namespace {

TEST(WinKeys, TranslationTable) {
  struct Case {
    int key, vk;
  } cases[] = {
      {'a', 'A'},       {'z', 'Z'},        {'7', '7'},        {FL_F + 1, 112},     {FL_F + 9, 120},
      {FL_Escape, 27},  {FL_Tab, 9},       {FL_Enter, 13},    {FL_KP_Enter, 13},   {FL_BackSpace, 8},
      {FL_Shift_L, 16}, {FL_Shift_R, 16},  {FL_Control_L, 17}, {FL_Page_Up, 33},   {FL_Page_Down, 34},
      {FL_Left, 37},    {FL_Up, 38},       {FL_Right, 39},    {FL_Down, 40},       {FL_Insert, 45},
      {FL_Delete, 46},  {' ', 32},         {FL_Home, 36},     {FL_End, 35},
      // Cyrillic keysyms of a Russian layout: the Latin key at the same place
      {0x6c6, 'A'},  // ф
      {0x6d3, 'C'},  // с
      {0x6cd, 'V'},  // м
      {0x6de, 'X'},  // ч
      {0x6d1, 'Z'},  // я
      {0x6ce, 'Y'},  // н
      {0x6c1, 'F'},  // а
      {0x6e6, 'A'},  // Ф
      {0x6c2, 0xBC}, // б is the comma key
      {0x6c0, 0xBE}, // ю is the full stop key
      {0x6a3, 0xC0}, // ё
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(VirtualKeyOf(c.key), c.vk);
  }
  // The 26 Latin places of the Russian letters are all different.
  std::set<int> letters;
  for (int k = 0x6c0; k < 0x6e0; ++k)
    if (int v = VirtualKeyOf(k); v >= 'A' && v <= 'Z') letters.insert(v);
  EXPECT_EQ(letters.size(), 26u);
}

TEST(WinKeys, AcceleratorsMatchModifiersExactly) {
  const TAccelTable table = AccelFromWords({
      FVIRTKEY | FALT, 'A', 100,      //
      FVIRTKEY | FCONTROL, 'N', 101,  //
      FVIRTKEY, 114, 102,             // F3
      FVIRTKEY | FALT, 120, 103,      // Alt+F9
      FVIRTKEY, 120, 104,             // F9
      FVIRTKEY, 27,                   // an incomplete triple is ignored
  });
  ASSERT_EQ(table.size(), 5u);
  struct Case {
    int vk;
    bool shift, ctrl, alt;
    int command;
  } cases[] = {
      {'A', false, false, true, 100}, {'A', false, false, false, -1}, {'A', true, false, true, -1},
      {'A', false, true, true, -1},   {'N', false, true, false, 101}, {'N', true, true, false, -1},
      {114, false, false, false, 102}, {114, false, true, false, -1}, {120, false, false, true, 103},
      {120, false, false, false, 104}, {27, false, false, false, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchAccel(table, c.vk, c.shift, c.ctrl, c.alt), c.command);
}

TEST(WinKeys, SizingClamp) {
  struct Case {
    int edge;
    TRect in, out;
  } cases[] = {
      {8, {100, 100, 150, 130}, {100, 100, 410, 220}},   // too small: right and bottom move
      {4, {100, 100, 150, 130}, {-160, 10, 150, 130}},   // top-left: left and top move
      {2, {0, 0, 2000, 300}, {0, 0, 810, 300}},          // beyond the maximum width
      {7, {0, 0, 500, 300}, {0, 0, 500, 300}},           // inside the limits: unchanged
  };
  for (const auto& c : cases) {
    TRect r = c.in;
    ClampSizing(c.edge, 300, 100, 800, 0, 10, 20, r);
    EXPECT_EQ(r.Left, c.out.Left);
    EXPECT_EQ(r.Top, c.out.Top);
    EXPECT_EQ(r.Right, c.out.Right);
    EXPECT_EQ(r.Bottom, c.out.Bottom);
  }
}

}  // namespace
}  // namespace editor
