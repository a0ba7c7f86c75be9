// The run-ahead loops before a view opens, run headless on small maps: each must end, on a fleet
// that reaches its total, one cut by the fleet cap, one whose trams fault, one whose route cannot
// run, and when the user stops it; with the start window's caption and state kept right.
#include <gtest/gtest.h>

#include "shell/run_ahead.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

std::string U(const char* utf8) { return platform::FromUtf8(utf8); }

// A start window made of plain fields: what the loops set, what they show, when they look at events.
struct TFakeStartWindow {
  bool PreRunActive = false;
  bool StopRequested = false;
  std::string Caption = U("Трамвай");
  std::vector<std::string> Captions;  // every caption set, in order
  std::vector<int32_t> EventTicks;    // TickCount at each event processing
  std::vector<bool> Running;          // SetRunning calls
  bool ActiveDuringEvents = true;     // PreRunActive and the controls were held at every event call
  std::function<void()> OnEvents;     // what the "user" does while events are processed

  TRunAheadWindow Window() {
    TRunAheadWindow w;
    w.PreRunActive = &PreRunActive;
    w.StopRequested = &StopRequested;
    w.Caption = [this] { return Caption; };
    w.SetCaption = [this](const std::string& c) {
      Caption = c;
      Captions.push_back(c);
    };
    w.ProcessEvents = [this] {
      EventTicks.push_back(TickCount);
      ActiveDuringEvents &= PreRunActive && !Running.empty() && Running.back();
      if (OnEvents) OnEvents();
    };
    w.SetRunning = [this](bool r) { Running.push_back(r); };
    return w;
  }
};

// Every rail taken by a train that is not in the fleet: no tram can appear until it leaves.
constexpr int16_t kPhantom = 1000;
void Block(int16_t amount) {
  for (auto& o : Occupancy) o = static_cast<int16_t>(o + amount);
}

// The loop with routes "1" and "2", n trams each.
TMapDescription TwoRoutes() {
  TMapDescription d = Loop();
  d.Routes.push_back(Route({0, 4}, 1, 0));
  return d;
}

}  // namespace

TEST(FormatMinSec, MinutesAndTwoDigitSeconds) {
  struct Case { int32_t n; const char* text; };
  for (const Case& c : {Case{0, "0:00"}, Case{9, "0:09"}, Case{59, "0:59"}, Case{60, "1:00"}, Case{124, "2:04"},
                        Case{3599, "59:59"}, Case{3600, "60:00"}, Case{36061, "601:01"}})
    EXPECT_EQ(FormatMinSec(c.n), c.text) << c.n;
}

TEST(FormatMinSec, TheGameRunAheadCaption) {
  EXPECT_EQ(PreRunCaption(37, 150, 3100), U("37/150 Игрового времени: 2:04. Нажмите ВЫХОД для сброса"));
  EXPECT_EQ(PreRunCaption(0, 1, 100), U("0/1 Игрового времени: 0:04. Нажмите ВЫХОД для сброса"));
}

TEST(PreRunWorld, RunsUntilEveryPlannedTramIsOut) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(TwoRoutes()));
  TrumTotal = 2;
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 2);
  TFakeStartWindow s;
  EXPECT_EQ(PreRunWorld(s.Window()), TRunAheadEnd::Reached);
  EXPECT_EQ(TrumsOut, 2);
  EXPECT_FALSE(s.PreRunActive);
  EXPECT_EQ(s.Caption, U("Трамвай"));
  EXPECT_EQ(s.Running, (std::vector<bool>{true, false}));
}

// The start window asks for more trams than can ever appear: the fleet cap cut some, a route cannot
// run, or trams faulted. Each loop must end and say that nothing more can appear.
TEST(PreRunWorld, EndsWhenNothingMoreCanAppear) {
  struct Case {
    const char* name;
    std::function<void(TTrumWorld&)> spoil;  // after loading, before the fleet is created
    int32_t out;
  };
  const std::vector<Case> cases = {
      {"capped", [](TTrumWorld&) { TrumTotal = 5; }, 2},  // planned beyond the 2 the fleet holds
      {"faulting", [](TTrumWorld& w) { w.M().TypeModels[0] = nullptr; TrumTotal = 2; }, 0},
      {"not running", [](TTrumWorld& w) { RouteSetModels(w.M().Routes[1][0], 1, 0); TrumTotal = 2; }, 1},
  };
  for (const Case& c : cases) {
    TTrumWorld w;
    w.WriteType("T", kPlainType);
    ASSERT_TRUE(w.Load(TwoRoutes())) << c.name;
    c.spoil(w);
    CreateAllTrams();
    TFakeStartWindow s;
    EXPECT_EQ(PreRunWorld(s.Window()), TRunAheadEnd::NothingMore) << c.name;
    EXPECT_EQ(TrumsOut, c.out) << c.name;
    EXPECT_EQ(PendingTrums(), 0) << c.name;
    EXPECT_LT(TickCount, 10000) << c.name;
    EXPECT_FALSE(s.PreRunActive) << c.name;
    (void)platform::TakeReports();
  }
  EXPECT_NE(PreRunShortText(2, 5).find(U("2 из 5")), std::string::npos);
}

TEST(PreRunWorld, ShowsProgressEveryHundredStepsAndStopsWhenAsked) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(Loop()));
  TrumTotal = 1;
  CreateAllTrams();
  Block(kPhantom);
  TFakeStartWindow s;
  s.OnEvents = [&] {
    if (s.EventTicks.size() == 3) s.StopRequested = true;  // "Выход" pressed
  };
  EXPECT_EQ(PreRunWorld(s.Window()), TRunAheadEnd::Stopped);
  EXPECT_EQ(TickCount, 300);
  EXPECT_EQ(s.EventTicks, (std::vector<int32_t>{100, 200, 300}));
  ASSERT_EQ(s.Captions.size(), 4u);  // three progress captions, then the old one back
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s.Captions[k], PreRunCaption(0, 1, 100 * (k + 1)));
  EXPECT_EQ(s.Caption, U("Трамвай"));
  EXPECT_TRUE(s.ActiveDuringEvents);
  EXPECT_FALSE(s.PreRunActive);
  EXPECT_TRUE(s.StopRequested);  // left for the caller to see
}

TEST(PreRunWorld, AStopLeftFromBeforeIsForgotten) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(Loop()));
  TrumTotal = 1;
  CreateAllTrams();
  TFakeStartWindow s;
  s.StopRequested = true;
  EXPECT_EQ(PreRunWorld(s.Window()), TRunAheadEnd::Reached);
}

TEST(WaitForRouteTram, WaitsUntilATramOfTheRouteAppears) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(TwoRoutes()));
  CreateAllTrams();
  Block(kPhantom);
  TFakeStartWindow s;
  s.OnEvents = [&] {
    if (TickCount == 500) Block(-kPhantom);  // the way clears
  };
  EXPECT_EQ(WaitForRouteTram(s.Window(), 1, 0), TRunAheadEnd::Reached);
  EXPECT_GT(TickCount, 500);
  EXPECT_GE(w.M().Routes[1][0].TrumsOut, 1);
  ASSERT_FALSE(s.Captions.empty());
  EXPECT_EQ(s.Captions.front(), U("Ожидание появления вагона на маршруте..."));
  EXPECT_EQ(s.Caption, U("Трамвай"));
  EXPECT_EQ(s.EventTicks, (std::vector<int32_t>{100, 200, 300, 400, 500}));
  EXPECT_FALSE(s.PreRunActive);
}

TEST(WaitForRouteTram, EndsWhenTheRouteHasNoTramThatCanAppear) {
  struct Case {
    const char* name;
    std::function<void(TTrumWorld&)> spoil;
    int32_t digit;
  };
  const std::vector<Case> cases = {
      {"route without trams", [](TTrumWorld&) {}, 5},
      {"not running", [](TTrumWorld& w) { RouteSetModels(w.M().Routes[1][0], 1, 0); }, 1},
      {"faulting", [](TTrumWorld& w) { w.M().TypeModels[0] = nullptr; }, 1},
      {"capped", [](TTrumWorld& w) { w.M().Routes[1][0].TrumsPlanned = 0; }, 1},
  };
  for (const Case& c : cases) {
    TTrumWorld w;
    w.WriteType("T", kPlainType);
    ASSERT_TRUE(w.Load(TwoRoutes())) << c.name;
    c.spoil(w);
    CreateAllTrams();
    Block(kPhantom);  // route "1" may not end the wait by appearing
    TFakeStartWindow s;
    EXPECT_EQ(WaitForRouteTram(s.Window(), c.digit, 0), TRunAheadEnd::NothingMore) << c.name;
    EXPECT_EQ(TickCount, 1) << c.name;
    EXPECT_FALSE(s.PreRunActive) << c.name;
    (void)platform::TakeReports();
  }
  EXPECT_EQ(RouteWithoutTrumText(0, 11), U("На маршруте 1А нет вагона, который может появиться на линии."));
  EXPECT_EQ(RouteName(2, 0), "3");
}

TEST(WaitForRouteTram, StopsWhenAsked) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  Block(kPhantom);
  TFakeStartWindow s;
  s.OnEvents = [&] { s.StopRequested = true; };
  EXPECT_EQ(WaitForRouteTram(s.Window(), 0, 0), TRunAheadEnd::Stopped);
  EXPECT_EQ(TickCount, 100);
}

TEST(SelectPlayerTram, TakesTheFirstTramOfTheRouteInDelayOrder) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(TwoRoutes(), 2));
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 4);
  ASSERT_TRUE(w.Run(50));
  // Route "2" holds list places 2 and 3; put its second tram first in the delay order.
  TTrum* second = TrumList[3];
  for (int32_t i = 0; i < TrumCount; ++i)
    if (TrumsByDelay[i] == second) std::swap(TrumsByDelay[i], TrumsByDelay[0]);
  for (int32_t i = 0; i < TrumCount; ++i) TrumList[i]->GeometryStale = true;
  SelectPlayerTram(1, 0);
  ASSERT_EQ(PlayerTram, second);
  EXPECT_EQ(second->Viewed, 1);
  EXPECT_FALSE(second->GeometryStale);
  EXPECT_EQ(TrumList[2]->Viewed, 0);

  SelectPlayerTram(4, 0);
  EXPECT_EQ(PlayerTram, nullptr);
}
