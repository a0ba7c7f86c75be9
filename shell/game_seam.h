// What the start window needs from the cab view. The shell never includes the cab: the program
// installs these at start (apps/), and tests install fakes, so a game start runs headless up to
// the cab view. An empty entry does nothing (RunCabView: the game ends at once).
#pragma once
#include <functional>

class TTrum;

struct TGameSeam {
  std::function<bool()> CabViewVisible;
  // GameSpeed := 1; the pause menu's display-mode list for the chosen set (wide or 4:3, then
  // "Окно") and its speed list, with "Окно" and the multiplier 1 preselected.
  std::function<void(bool wideScreen)> PrepareGameMenus;
  std::function<void()> MarkRailEnds;
  // The cab view window made ready for a game: sizeable, normal state, flags cleared.
  std::function<void()> PrepareCabView;
  // The MIDI set-up of a game's start, channels, volumes and instruments, for the player's tram.
  std::function<void(const TTrum* player)> OpenGameSound;
  // Shows the cab view modally; returns when the game ends.
  std::function<void()> RunCabView;
  std::function<void()> CloseGameSound;
};

extern TGameSeam GameSeam;
