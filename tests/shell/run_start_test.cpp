// The two starts of the start window run headless: the top view and a game, each to its window
// (the cab view is a fake behind the game seam), with their refusals, their run-ahead stops and
// what they leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gui/message_box.h"
#include "shell/game_seam.h"
#include "shell/run_start.h"
#include "shell/top_view_logic.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

// Turns a UTF-8 literal into the program's own text encoding, so the expected texts compare equal
// to the ones the start code builds.
std::string U(const char* utf8) { return platform::FromUtf8(utf8); }

// A start window and a cab view of plain fields, with every box recorded instead of shown.
struct TFakeStart {
  // The flags that Side() hands out by address; Visible starts true, only SetVisible changes it,
  // and RunCabView logs " hidden" while it is false.
  bool PreRunActive = false, StopRequested = false, HelpRead = true, NoTrams = false, Visible = true;
  // Returned through SelectedRoute as the route's digit and suffix; with LoadTwoRoutes, digit 1 is
  // the second route, and digit 4 has no trams.
  int32_t Digit = 0, Suffix = 0;
  // Every seam and side call in the order made, so a test can compare the whole sequence of a
  // start at once.
  std::vector<std::string> Log;
  // The text of every message box, in order; the hook answers each with Ok, so the code goes on as
  // if the user pressed it.
  std::vector<std::string> Boxes;
  std::function<void()> OnTopView, OnCabView, OnEvents;
  // The global seam and box hook as they were before this fake, put back by the destructor so
  // later tests get them unchanged.
  TGameSeam SavedSeam;
  platform::TMessageBoxHook SavedHook;

  TFakeStart() {
    SavedSeam = GameSeam;
    SavedHook = platform::SetMessageBoxHook([this](const std::string& text, const std::string&, platform::TBoxButtons,
                                                   platform::TBoxIcon) {
      Boxes.push_back(text);
      return platform::TBoxAnswer::Ok;
    });
    // Every seam member left unset here stays empty; CabViewVisible answers false so the starts
    // are not refused, as the "cab view open" case shows.
    GameSeam = {};
    GameSeam.CabViewVisible = [] { return false; };
    GameSeam.PrepareGameMenus = [this](bool wide) { Log.push_back(std::string("menus ") + (wide ? "wide" : "4:3")); };
    // TrumCount is read at the moment of the call, so "rail ends 2" shows that the fleet already
    // exists when the rail ends are marked.
    GameSeam.MarkRailEnds = [this] { Log.push_back("rail ends " + std::to_string(TrumCount)); };
    GameSeam.PrepareCabView = [this] { Log.push_back("cab ready"); };
    GameSeam.OpenGameSound = [this](const TTrum* p) { Log.push_back(std::string("sound ") + (p ? "player" : "none")); };
    GameSeam.RunCabView = [this] {
      // Records, as the cab view runs, whether the game counts as running with trams viewed and
      // whether the start window is hidden.
      Log.push_back(std::string("cab view") + (GameRunning && ViewingTrums ? " running" : "") + (Visible ? "" : " hidden"));
      if (OnCabView) OnCabView();
    };
    GameSeam.CloseGameSound = [this] { Log.push_back("sound closed"); };
  }
  ~TFakeStart() {
    GameSeam = SavedSeam;
    platform::SetMessageBoxHook(SavedHook);
  }

  // The side holds pointers into this object and lambdas capturing it, so this fake must outlive
  // every start it is passed to.
  TStartWindowSide Side() {
    TStartWindowSide s;
    s.RunAhead.PreRunActive = &PreRunActive;
    s.RunAhead.StopRequested = &StopRequested;
    // Called while a run-ahead runs; a test sets OnEvents to raise StopRequested there and so end
    // the run-ahead early.
    s.RunAhead.ProcessEvents = [this] {
      if (OnEvents) OnEvents();
    };
    s.HelpRead = &HelpRead;
    s.NoTrams = &NoTrams;
    // Always ticked, which is why the first test expects ElectroLeft to be true while the top view
    // is up.
    s.ElectroLeftTicked = [] { return true; };
    s.SelectedRoute = [this](int32_t& d, int32_t& x) { d = Digit, x = Suffix; };
    s.SelectMap = [this] { Log.push_back("select map"); };
    // Marks the help as read, so the next StartGame after the advice box goes through to the game.
    s.ShowHelp = [this] {
      HelpRead = true;
      Log.push_back("help");
    };
    s.ShowError = [this](const std::string& text) { Log.push_back("error " + text); };
    s.ShowTopView = [this] {
      // Logs the player tram's route digit, or -1 when there is no player tram, and whether
      // ViewingTrums is set at that moment.
      Log.push_back("top view " + std::to_string(PlayerTram ? PlayerTram->RouteDigit : -1) + (ViewingTrums ? " viewing" : ""));
      if (OnTopView) OnTopView();
    };
    s.ShowMinimap = [this] { Log.push_back("minimap"); };
    s.SetVisible = [this](bool v) {
      Visible = v;
      Log.push_back(v ? "shown" : "hidden");
    };
    return s;
  }
};

// The loop with routes "1" and "2", ready as the start window leaves a loaded map.
void LoadTwoRoutes(TTrumWorld& w, const std::string& typeHeader = kPlainType) {
  w.WriteType("T", typeHeader);
  TMapDescription d = Loop();
  // Adds the second route to the loop's own, giving routes "1" and "2".
  d.Routes.push_back(Route({0, 4}, 1, 0));
  ASSERT_TRUE(w.Load(d));
  ModelErrors.clear();  // the scenery models this map lacks do not matter here
  // Two trams in all; the run-ahead can end by itself only when this many have appeared (compare
  // the 3 set in the cargo test).
  TrumTotal = 2;
}

// Counts the rails carrying railMark; the top view leaves the selected route marked this way for
// the minimap.
int32_t MarkedRails() {
  int32_t n = 0;
  for (int32_t r = 0; r < Map->RailCount; ++r) n += (Map->Rails[r].KindFlags & railMark) != 0;
  return n;
}

}  // namespace

TEST(StartTopView, RunsUntilTheRouteHasATramAndShowsTheView) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  TFakeStart s;
  s.Digit = 1;
  // Set beforehand so that the check inside OnTopView proves the top view start clears it.
  StopPassengersShown = true;
  // Runs while the top view is shown: these checks see the state during the view, and the checks
  // after StartTopView see what is left once it closes.
  s.OnTopView = [] {
    ASSERT_NE(PlayerTram, nullptr);
    EXPECT_EQ(PlayerTram->Viewed, 1);
    EXPECT_GE(Map->Routes[1][0].TrumsOut, 1);
    EXPECT_FALSE(StopPassengersShown);
    EXPECT_TRUE(ElectroLeft);
  };
  StartTopView(s.Side());
  // Only two entries: the top view start makes no game seam calls and shows the minimap after the
  // view closes.
  EXPECT_EQ(s.Log, (std::vector<std::string>{"top view 1 viewing", "minimap"}));
  EXPECT_TRUE(s.Boxes.empty());
  // After the view the player tram and the whole fleet are gone, and the view's X is set to -1000.
  EXPECT_EQ(PlayerTram, nullptr);
  EXPECT_EQ(TrumCount, 0);
  EXPECT_EQ(Map->ViewX, -1000);
  EXPECT_GT(MarkedRails(), 0);  // the selected route, for the minimap
  // The run-ahead flag is back to false once the start returns.
  EXPECT_FALSE(s.PreRunActive);
}

TEST(StartTopView, ARouteWithoutTramsIsSaidAndTheNetworkShown) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  TFakeStart s;
  // The box names digit 4 with suffix 0; the network is shown anyway, with no player tram, hence
  // "top view -1".
  s.Digit = 4;
  StartTopView(s.Side());
  ASSERT_EQ(s.Boxes.size(), 1u);
  EXPECT_EQ(s.Boxes[0], RouteWithoutTrumText(4, 0));
  EXPECT_EQ(s.Log, (std::vector<std::string>{"top view -1 viewing", "minimap"}));
  EXPECT_EQ(TrumCount, 0);
}

TEST(StartTopView, DuringARunAheadTheButtonStopsIt) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  TFakeStart s;
  s.PreRunActive = true;  // the window processes events inside a run-ahead
  StartGame(s.Side());    // ignored
  EXPECT_FALSE(s.StopRequested);
  // During a run-ahead StartGame does nothing, while StartTopView only raises StopRequested: no
  // log, no box, no fleet.
  StartTopView(s.Side());
  EXPECT_TRUE(s.StopRequested);
  EXPECT_TRUE(s.Log.empty());
  EXPECT_TRUE(s.Boxes.empty());
  EXPECT_EQ(TrumCount, 0);
}

TEST(Starts, AreRefusedWithoutAReadyMap) {
  struct Case {
    const char* name;
    std::function<void(TTrumWorld&, TFakeStart&)> spoil;
    std::vector<std::string> log;
    std::string box;
  };
  const std::string choose = U("Сначала выберите карту!");
  // Each case spoils the loaded map one way and gives the log and box expected from either start;
  // an empty box means no box at all.
  const std::vector<Case> cases = {
      {"new map", [](TTrumWorld& w, TFakeStart&) { w.M().FileName = U("Новая"); }, {"select map"}, choose},
      {"no trams", [](TTrumWorld&, TFakeStart& s) { s.NoTrams = true; }, {"select map"}, choose},
      {"half loaded", [](TTrumWorld& w, TFakeStart&) { w.M().FreeConnections(); }, {"select map"}, choose},
      {"model errors", [](TTrumWorld&, TFakeStart&) { ModelErrors = "bad\r\n"; }, {"error bad\r\n"}, ""},
      {"cab view open", [](TTrumWorld&, TFakeStart&) { GameSeam.CabViewVisible = [] { return true; }; }, {}, ""},
  };
  // Every case runs with both starts, each with a new world and a new fake, so nothing from one
  // run reaches the next.
  for (const Case& c : cases)
    for (bool game : {false, true}) {
      TTrumWorld w;
      LoadTwoRoutes(w);
      TFakeStart s;
      c.spoil(w, s);
      if (game) StartGame(s.Side());
      else StartTopView(s.Side());
      EXPECT_EQ(s.Log, c.log) << c.name << game;
      EXPECT_EQ(s.Boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.name << game;
      EXPECT_EQ(TrumCount, 0) << c.name << game;
      // ModelErrors is global and the "model errors" case sets it, so it is cleared here before
      // the next run.
      ModelErrors.clear();
    }
}

// A tram reads the standard bogie that its type names by default as it is made: an error there
// blocks the start that made the fleet, as it blocks every later one, and nothing runs.
TEST(Starts, AnErrorInAModelTheTramsReadBlocksTheFirstStartToo) {
  for (bool game : {false, true}) {
    TTrumWorld w;
    // Writes the standard bogie model into the type's folder, with text that the model reader
    // reports as an error.
    std::filesystem::create_directories(w.Folder.Path() + "/city/T");
    std::ofstream(w.Folder.Path() + "/city/T/TrumBogie_1940_760.md") << "Part\nend\nend\nl a b\n";
    LoadTwoRoutes(w);
    // Two starts in a row: the first makes the fleet and hits the error, and the second must be
    // blocked the same way.
    for (int start = 0; start < 2; ++start) {
      TFakeStart s;
      if (game) StartGame(s.Side());
      else StartTopView(s.Side());
      std::vector<std::string> errors;
      for (const std::string& line : s.Log) {
        // rfind with position 0 matches only at the start, so this is a prefix test.
        if (line.rfind("error ", 0) == 0) errors.push_back(line);
        // No line may mention "view": neither the top view nor the cab view was reached.
        EXPECT_EQ(line.find("view"), std::string::npos) << line << game << start;
      }
      ASSERT_EQ(errors.size(), 1u) << game << start;
      EXPECT_NE(errors[0].find("TrumBogie_1940_760"), std::string::npos) << errors[0];
      EXPECT_TRUE(s.Boxes.empty());
      EXPECT_EQ(TrumCount, 0);
      EXPECT_EQ(PlayerTram, nullptr);
      // The start window was never hidden.
      EXPECT_TRUE(s.Visible);
    }
    ModelErrors.clear();
  }
}

// A bogie that the type names and that is missing is one of the map's model errors: neither start
// runs, and both show it.
TEST(Starts, AMissingPartThatTheTypeNamesBlocksBothStarts) {
  for (bool game : {false, true}) {
    TTrumWorld w;
    w.WriteEnvironment();
    // Names a bogie model that does not exist in the type's folder.
    w.WriteType("T", std::string(kPlainType) + "BogieName gone\n");
    TMapDescription d = Loop();
    d.Routes.push_back(Route({0, 4}, 1, 0));
    ASSERT_TRUE(w.Load(d));
    TrumTotal = 2;
    TFakeStart s;
    if (game) StartGame(s.Side());
    else StartTopView(s.Side());
    // The expected error line: the path under ProgramFolder with backslashes, ending in CR LF.
    const std::string line = U("Не найдена модель ") + ProgramFolder + "\\city\\T\\gone.md\r\n";
    // The error is the whole log: no map chooser, no box and no other step.
    EXPECT_EQ(s.Log, std::vector<std::string>{"error " + line}) << game;
    EXPECT_TRUE(s.Boxes.empty());
    EXPECT_EQ(TrumCount, 0);
    ModelErrors.clear();
  }
}

TEST(StartGame, RunsEveryStepUpToTheCabViewAndBack) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  TFakeStart s;
  s.Digit = 1;
  // Runs inside the cab view: the player tram is on the selected route and both trams are out, so
  // the run-ahead finished first.
  s.OnCabView = [] {
    ASSERT_NE(PlayerTram, nullptr);
    EXPECT_EQ(PlayerTram->RouteDigit, 1);
    EXPECT_EQ(TrumsOut, 2);
  };
  StartGame(s.Side());
  // The full order: menus for the current WideScreen, rail ends after the two trams exist, cab
  // prepared, window hidden before the sound opens, the cab view running, then sound closed before
  // the window comes back.
  EXPECT_EQ(s.Log, (std::vector<std::string>{"menus " + std::string(WideScreen ? "wide" : "4:3"), "rail ends 2",
                                             "cab ready", "hidden", "sound player", "cab view running hidden",
                                             "sound closed", "shown"}));
  EXPECT_TRUE(s.Boxes.empty());
  EXPECT_EQ(PlayerTram, nullptr);
  EXPECT_EQ(TrumCount, 0);
  // GameRunning is cleared once the cab view returns.
  EXPECT_FALSE(GameRunning);
  EXPECT_TRUE(s.Visible);
}

TEST(StartGame, TheStartWindowComesBackWhateverEndsTheGame) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  TFakeStart s;
  // The start catches the exception, shows its message in a box, and still closes the sound and
  // shows the window, in that order.
  s.OnCabView = [] { throw std::runtime_error("cab view failed"); };
  StartGame(s.Side());
  EXPECT_TRUE(s.Visible);
  ASSERT_EQ(s.Boxes.size(), 1u);
  EXPECT_NE(s.Boxes[0].find("cab view failed"), std::string::npos);
  EXPECT_EQ(s.Log.back(), "shown");
  EXPECT_EQ(s.Log[s.Log.size() - 2], "sound closed");
  EXPECT_EQ(TrumCount, 0);
  EXPECT_EQ(PlayerTram, nullptr);
}

TEST(StartGame, WithoutATramForTheUserTheGameIsRefused) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  RouteSetModels(w.M().Routes[1][0], 1, 0);  // route "2" cannot run
  TFakeStart s;
  s.Digit = 1;
  StartGame(s.Side());
  ASSERT_EQ(s.Boxes.size(), 1u);
  // The refusal names the selected route, digit 1 with suffix 0.
  EXPECT_EQ(s.Boxes[0], NoPlayerTrumText(1, 0));
  // No cab step ran, not even the preparation.
  for (const std::string& l : s.Log) EXPECT_EQ(l.find("cab"), std::string::npos) << l;
  EXPECT_TRUE(s.Visible);
  EXPECT_EQ(TrumCount, 0);
  (void)platform::TakeReports();
}

TEST(StartGame, AdvisesTheHelpBeforeTheFirstGame) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  TFakeStart s;
  // Unread help: the first press shows the advice box, calls ShowHelp and starts nothing.
  s.HelpRead = false;
  StartGame(s.Side());
  EXPECT_EQ(s.Log, (std::vector<std::string>{"help"}));
  EXPECT_EQ(s.Boxes, (std::vector<std::string>{U("Перед первой игрой рекомендуется прочитать инструкцию!")}));
  s.Log.clear();
  StartGame(s.Side());  // the next press starts the game
  EXPECT_EQ(s.Log.back(), "shown");
  // Eight entries, the same full sequence as a plain game start.
  EXPECT_EQ(s.Log.size(), 8u);
}

TEST(StartGame, CargoRoutesAndStoppedRunAheadsStartNothing) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  TFakeStart s;
  // With suffix 13 StartGame logs nothing at all, and no box either.
  s.Suffix = 13;
  StartGame(s.Side());
  EXPECT_TRUE(s.Log.empty());

  s.Suffix = 0;
  // The first event processing in the run-ahead asks it to stop.
  s.OnEvents = [&] { s.StopRequested = true; };
  TrumTotal = 3;  // one more than can ever appear: the loop would end by itself only then
  CreateAllTrams();
  StartGame(s.Side());
  // A stopped run-ahead still gives the window back, runs no cab step, frees the fleet and shows
  // no box.
  EXPECT_EQ(s.Log.back(), "shown");
  for (const std::string& l : s.Log) EXPECT_EQ(l.find("cab"), std::string::npos) << l;
  EXPECT_EQ(TrumCount, 0);
  EXPECT_TRUE(s.Boxes.empty());
}

TEST(StartGame, ACappedFleetIsSaidAndTheGameGoesOn) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  TrumTotal = 1100;  // the routes planned more than the fleet holds
  TFakeStart s;
  StartGame(s.Side());
  ASSERT_EQ(s.Boxes.size(), 1u);
  // One box reports the cap with the routes' 2 and the planned 1100, and the game still reaches
  // the cab view.
  EXPECT_EQ(s.Boxes[0], PreRunShortText(2, 1100));
  EXPECT_NE(std::find(s.Log.begin(), s.Log.end(), "cab view running hidden"), s.Log.end());
}
