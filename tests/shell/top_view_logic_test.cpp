// The top view's logic without a window: the panel's texts, picking trams and stops, the centring
// scroll, the label clamp, and the timer tick with its order, its speeds and its busy flag.
#include <gtest/gtest.h>

#include "shell/top_view_logic.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

// Turns a UTF-8 literal into the program's own text encoding, for comparing with the panel's
// texts.
std::string U(const char* utf8) { return platform::FromUtf8(utf8); }

// The loop with n trams of route "1", run until they are all out.
void RunningLoop(TTrumWorld& w, int32_t n = 1) {
  w.WriteType("T", kPlainType);
  // Loads the loop with n trams planned on route "1".
  ASSERT_TRUE(w.Load(Loop(), n));
  CreateAllTrams();
  // Fails the test if RunUntil's limit of 3000 passes before all n trams are out.
  ASSERT_TRUE(RunUntil(3000, [n] { return TrumsOut == n; }));
}

}  // namespace

TEST(TopViewInfo, DelayTexts) {
  struct Case { int32_t delay; const char* text; };
  // The cases show 25 delay units to a second, truncated: 1512/25 = 60.48 gives 1:00, -1537 gives
  // -61 s shown as -1:01, and 90000 stays 60:00 without hours.
  for (const Case& c : {Case{0, "(разница 0:00)"}, Case{-75, "(разница -0:03)"}, Case{1500, "(разница 1:00)"},
                        Case{1512, "(разница 1:00)"}, Case{-1537, "(разница -1:01)"}, Case{90000, "(разница 60:00)"}})
    EXPECT_EQ(DelayText(c.delay), U(c.text)) << c.delay;
  // The maximum delay uses the same units without the bracketed caption: 4500/25 = 180 s is 3:00,
  // and 262 truncates to 10 s.
  EXPECT_EQ(MaxDelayText(4500), "3:00");
  EXPECT_EQ(MaxDelayText(262), "0:10");
}

TEST(TopViewInfo, ScheduleCaptions) {
  struct Case { int32_t state; const char* text; };
  // One caption for each schedule state from -2 to 2.
  for (const Case& c : {Case{-2, "Сильно обогнал расписание"}, Case{-1, "Обогнал расписание"},
                        Case{0, "Едет по расписанию"}, Case{1, "Отстал от расписания"},
                        Case{2, "Сильно отстал от расписания"}})
    EXPECT_EQ(ScheduleCaption(c.state), U(c.text)) << c.state;
}

TEST(TopViewInfo, PanelTextsOfATram) {
  TTrumWorld w;
  RunningLoop(w, 2);
  // The second tram, so its board number reads "2".
  TTrum& t = *TrumList[1];
  t.Speed = 0.5;        // 45 km/h
  t.PrevSpeed = 0.496;  // 2.5 m/s2
  // The controller is shown to one decimal, 2.26 as "2.3".
  t.Controller = 2.26;
  t.PassDoorState = 0;
  t.CarCount = 1;
  // Passengers are rounded for the panel, 37.6 as 38, out of Capacity 100.
  t.Passengers = 37.6;
  t.Capacity = 100;
  t.Delay = -75;
  t.MaxDelay = 1500;
  t.ScheduleState = -1;
  // Moves t to position 1 of the delay order, so its priority reads "2", one more than its
  // position.
  for (int32_t i = 0; i < TrumCount; ++i)
    if (TrumsByDelay[i] == &t) std::swap(TrumsByDelay[i], TrumsByDelay[1]);

  TTrumInfo info = TrumInfoTexts(t);
  EXPECT_EQ(info.BortNumber, "2");
  EXPECT_EQ(info.Priority, "2");
  EXPECT_EQ(info.Model, "T");
  // The route's name as stored, trailing space included.
  EXPECT_EQ(info.RouteNumber, "1 ");
  EXPECT_EQ(info.DTimeCaption, U("Обогнал расписание"));
  EXPECT_EQ(info.DTime, U("(разница -0:03)"));
  EXPECT_EQ(info.MaxDTime, "1:00");
  EXPECT_EQ(info.Speed, U("45.0 км/ч"));
  EXPECT_EQ(info.DSpeed, U("2.500 м/с2"));
  EXPECT_EQ(info.Controller, "2.3");
  EXPECT_EQ(info.Doors, U("Двери закрыты"));
  EXPECT_EQ(info.Vagons, "1");
  EXPECT_EQ(info.Passengers, "38/100");

  // Any door state above zero counts as open, even 0.01.
  t.PassDoorState = 0.01;
  t.Speed = t.PrevSpeed = 0;
  t.ScheduleState = 2;
  info = TrumInfoTexts(t);
  EXPECT_EQ(info.Doors, U("Двери открыты"));
  EXPECT_EQ(info.Speed, U("0.0 км/ч"));
  EXPECT_EQ(info.DSpeed, U("0.000 м/с2"));
  EXPECT_EQ(info.DTimeCaption, U("Сильно отстал от расписания"));

  // A tram that is not in the delay order leaves the priority label as it is.
  TTrum* saved = TrumsByDelay[1];
  // Position 1 now repeats position 0, so t is nowhere in the order and the priority text comes
  // back empty.
  TrumsByDelay[1] = TrumsByDelay[0];
  EXPECT_EQ(TrumInfoTexts(t).Priority, "");
  TrumsByDelay[1] = saved;
}

TEST(TopViewPicking, ATramIsFoundByItsAxlesButNotByItsEndPoints) {
  TTrumWorld w;
  RunningLoop(w);
  TTrum& t = *TrumList[0];
  TMap& m = w.M();
  // Wait until the rear end point lies on a rail that no looked-at point touches.
  auto endOnly = [&t] {
    const int32_t rail = t.Axles[t.AxleCount - 1].Rail;
    // Indices 0 to AxleCount-3 are the points looked at; the lambda waits until the last point
    // lies on a rail none of them uses.
    for (int32_t k = 0; k <= t.AxleCount - 3; ++k)
      if (t.Axles[k].Rail == rail) return false;
    return true;
  };
  ASSERT_TRUE(RunUntil(20000, endOnly));
  m.ClearMarks();
  // Marking only the rear end point's rail finds no tram; marking the first axle's rail finds it.
  m.Rails[t.Axles[t.AxleCount - 1].Rail].KindFlags |= railMark;
  EXPECT_EQ(TrumOnMarkedRails(), nullptr);
  m.Rails[t.Axles[0].Rail].KindFlags |= railMark;
  EXPECT_EQ(TrumOnMarkedRails(), &t);
  m.ClearMarks();
  EXPECT_EQ(TrumOnMarkedRails(), nullptr);
}

TEST(TopViewPicking, PassengersWaitingAtAMarkedStop) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(Loop()));
  TMap& m = w.M();
  m.ClearMarks();
  // Nothing marked gives no text.
  EXPECT_FALSE(StopPassengerText());
  m.Rails[1].KindFlags |= railMark;  // plain track
  EXPECT_FALSE(StopPassengerText());
  m.Rails[2].KindFlags |= railMark;
  m.Rails[2].Load = 30;
  // The count scales Load by the low bits out of 63: 63 shows all 30, and 21 shows 30 * 21 / 63 =
  // 10.
  m.Rails[2].Flags = 0x40 | 63;
  EXPECT_EQ(StopPassengerText(), U("Пассажиров на остановке:30"));
  m.Rails[2].Flags = 0x40 | 21;  // a third of the intensity
  EXPECT_EQ(StopPassengerText(), U("Пассажиров на остановке:10"));
}

TEST(TopViewPicking, TheStopLabelStaysInsideTheView) {
  struct Case { int32_t x, y, viewW, viewH, wantX, wantY; };
  for (const Case& c : {Case{100, 100, 600, 600, 100, 100}, Case{590, 100, 600, 600, 445, 100},
                        Case{100, 599, 600, 600, 100, 577}, Case{590, 100, 900, 700, 590, 100},
                        Case{890, 690, 900, 700, 745, 677}}) {
    // The label is 150 by 18; past the right or bottom edge it is moved to end 5 pixels inside, as
    // 600 - 150 - 5 = 445 and 600 - 18 - 5 = 577, and otherwise it starts at the point.
    const auto [x, y] = LabelOrigin(c.x, c.y, 150, 18, c.viewW, c.viewH);
    EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
  }
}

TEST(TopViewPicking, ScrollPutsTheTramInTheMiddle) {
  // A default tram; only the first body frame's origin matters to the scroll.
  TTrum t;
  struct Case { double x, y; int32_t w, h, wantX, wantY; };
  for (const Case& c : {Case{1000.4, 2000.6, 600, 600, 700, 1701}, Case{100, 29990, 600, 600, 0, 29690},
                        Case{29999, 15000, 1000, 400, 29499, 14800}, Case{1e9, -1e9, 600, 600, 30000, 0}}) {
    t.BodyFrames[0].Origin = {c.x, c.y, 0};
    // The scroll puts the origin in the middle and rounds: 1000.4 - 300 = 700.4 gives 700, 2000.6
    // - 300 = 1700.6 gives 1701; below 0 it becomes 0, and the far case is capped at 30000.
    const auto [x, y] = ScrollForTram(t, c.w, c.h, 0);
    EXPECT_EQ(x, c.wantX) << c.x;
    EXPECT_EQ(y, c.wantY) << c.y;
  }
}

TEST(TopViewTick, StepsForEachSpeed) {
  struct Case { int32_t p, steps; };
  // Each speed step doubles the world steps, 2^(p+1) from 2 at 0 to 2048 at 10, which is also the
  // cap for 11; -1 is paused, with no steps.
  for (const Case& c : {Case{-1, 0}, Case{0, 2}, Case{1, 4}, Case{6, 128}, Case{10, 2048}, Case{11, 2048}})
    EXPECT_EQ(StepsForSpeed(c.p), c.steps) << c.p;
}

TEST(TopViewTick, RunsItsPartsInOrder) {
  TTrumWorld w;
  RunningLoop(w, 2);
  std::vector<std::string> log;
  int32_t speed = 0;
  int32_t marksAtDraw = -1;
  bool showStop = true;
  TTopViewFrame f;
  f.Visible = [] { return true; };
  f.Speed = [&] { return speed; };
  // Logs TickCount when the view is read, so "view start+2" shows the world moved its two steps
  // before the drawing starts.
  f.ViewFromScrollBars = [&] { log.push_back("view " + std::to_string(TickCount)); };
  f.DrawMap = [&] {
    log.push_back("map");
    marksAtDraw = 0;
    for (int32_t r = 0; r < Map->RailCount; ++r) marksAtDraw += (Map->Rails[r].KindFlags & railMark) != 0;
    // Posts a report during the tick, so the tick's last stage has one to show and takes it.
    platform::PostError("fault during the tick");
  };
  f.DrawTram = [&](TTrum& t) {
    log.push_back("tram " + std::to_string(t.BoardNumber) + (t.GeometryStale ? " stale" : ""));
  };
  f.StopPassengersShown = [&] { return showStop; };
  f.ShowPassCount = [&] { log.push_back("stop"); };
  f.Blit = [&] { log.push_back("blit"); };
  f.ShowInfo = [&] { log.push_back("info"); };
  f.ShowReports = [&](const std::vector<platform::TReport>& r) { log.push_back("reports " + std::to_string(r.size())); };

  TTopViewTicker ticker;
  (void)platform::TakeReports();
  const int32_t start = TickCount;
  ASSERT_TRUE(ticker.Tick(f));
  // Trams are drawn in delay order, not in list order.
  const std::string first = "tram " + std::to_string(TrumsByDelay[0]->BoardNumber);
  const std::string second = "tram " + std::to_string(TrumsByDelay[1]->BoardNumber);
  EXPECT_EQ(log, (std::vector<std::string>{"view " + std::to_string(start + 2), "map", first, second, "stop", "blit",
                                           "info", "reports 1"}));
  EXPECT_FALSE(platform::HasReports());
  // Busy holds only during the tick.
  EXPECT_FALSE(ticker.Busy());

  // The rails marked for the next map are the rails the trams occupied after this tick.
  int32_t occupied = 0;
  // Rails the trams occupy after the first tick; the second tick, being paused, draws exactly
  // these as marked.
  for (int16_t o : Occupancy) occupied += o != 0;
  speed = -1;
  showStop = false;
  log.clear();
  ASSERT_TRUE(ticker.Tick(f));
  EXPECT_EQ(TickCount, start + 2);  // paused: the drawing goes on, the world stands
  EXPECT_GT(occupied, 0);
  EXPECT_EQ(marksAtDraw, occupied);
  EXPECT_EQ(log.size(), 7u);  // no stop label

  speed = 10;
  ASSERT_TRUE(ticker.Tick(f));
  // Speed 10 moves the world 2048 steps in one tick.
  EXPECT_EQ(TickCount, start + 2 + 2048);
}

TEST(TopViewTick, AStoppedViewDrawsOnlyWhenThePictureChanges) {
  TTrumWorld w;
  RunningLoop(w, 2);
  int32_t speed = 0, scrollX = Map->ViewX, maps = 0, blits = 0, labels = 0, marksDrawn = -1;
  bool visible = true, showStop = false;
  TTopViewFrame f;
  f.Visible = [&] { return visible; };
  f.Speed = [&] { return speed; };
  // The scroll bars' position becomes the view's X, so changing scrollX changes the picture.
  f.ViewFromScrollBars = [&] { Map->ViewX = scrollX; };
  f.DrawMap = [&] {
    ++maps;
    marksDrawn = 0;
    for (int32_t r = 0; r < Map->RailCount; ++r) marksDrawn += (Map->Rails[r].KindFlags & railMark) != 0;
  };
  f.Blit = [&] { ++blits; };
  f.StopPassengersShown = [&] { return showStop; };
  f.ShowPassCount = [&] { ++labels; };
  TTopViewTicker ticker;
  // Each change that alters the picture, and how many drawings the next two ticks make: a change
  // seen by a stopped view is drawn twice, so that the last picture shows the occupied rails.
  struct Case {
    const char* change;
    std::function<void()> apply;
    int32_t drawings;
  };
  // A tram other than the current player, for the click case.
  TTrum* other = PlayerTram == TrumList[0] ? TrumList[1] : TrumList[0];
  const std::vector<Case> cases = {
      {"first tick", [] { Map->ClearMarks(); }, 2},
      {"nothing", [] {}, 0},
      {"running", [&] { speed = 0; }, 2},
      {"stopped", [&] { speed = -1; }, 1},
      {"scrolled", [&] { scrollX += 100; }, 2},
      {"resized", [&] { Map->ViewWidth += 10; }, 2},
      {"another tram clicked", [&] {
         Map->ClearMarks();  // as a click looks for the tram under it
         PlayerTram = other;
       }, 2},
      {"stop label up", [&] { showStop = true; }, 2},
      {"stop label gone", [&] { showStop = false; }, 2},
      {"hidden and shown", [&] {
         visible = false;
         // A hidden view does not tick.
         EXPECT_FALSE(ticker.Tick(f));
         visible = true;
       }, 2},
  };
  // Stopped from the start, so the first tick is seen by a stopped view.
  speed = -1;
  for (const Case& c : cases) {
    c.apply();
    const int32_t before = maps, steps = TickCount;
    // Two ticks per case, counting the drawings they make between them.
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(ticker.Tick(f)) << c.change;
    EXPECT_EQ(maps - before, c.drawings) << c.change;
    // Every drawing of the map is blitted.
    EXPECT_EQ(blits, maps) << c.change;
    // Only while stopped: the world must not move, and the last drawing must show the occupied
    // rails.
    if (speed < 0) {
      EXPECT_EQ(TickCount, steps) << c.change;  // a stopped view never moves the world
      int32_t occupied = 0;
      for (int16_t o : Occupancy) occupied += o != 0;
      EXPECT_GT(occupied, 0);
      EXPECT_EQ(marksDrawn, occupied) << c.change;
    }
  }
  // Only "stop label up" draws with the label on, twice; "stop label gone" clears the flag before
  // its ticks.
  EXPECT_EQ(labels, 2);
}

TEST(TopViewTick, ATickArrivingDuringATickOrABoxDoesNothing) {
  TTrumWorld w;
  RunningLoop(w);
  TTopViewTicker ticker;
  int32_t nested = 0, ran = 0;
  bool visible = true;
  TTopViewFrame f;
  f.Visible = [&] { return visible; };
  f.Speed = [] { return 0; };
  f.DrawMap = [&] { ++ran; };
  // A copy of f whose report and info stages tick again, in the middle of its own tick.
  TTopViewFrame outer = f;
  // A box shown for a report runs the toolkit's loop, which fires the timer again.
  outer.ShowReports = [&](const std::vector<platform::TReport>&) { nested += ticker.Tick(f); };
  outer.ShowInfo = [&] { nested += ticker.Tick(f); };
  // A pending report, so the outer tick calls ShowReports.
  platform::PostError("x");
  const int32_t before = TickCount;
  ASSERT_TRUE(ticker.Tick(outer));
  // Both nested ticks returned false, the map was drawn once, and the world moved only the outer
  // tick's two steps.
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(TickCount, before + 2);
  {
    TTopViewTicker::THold box(ticker);  // the "?" statistics box is up
    EXPECT_FALSE(ticker.Tick(f));
    {
      // A second hold inside the first; when it ends the first still holds, so holds nest rather
      // than set and clear one flag.
      TTopViewTicker::THold inner(ticker);
    }
    EXPECT_FALSE(ticker.Tick(f));
  }
  // Once the last hold ends, ticks run again.
  EXPECT_TRUE(ticker.Tick(f));
  visible = false;
  // Only the ticks at 617 and 629 ran: two drawings and four steps in all.
  EXPECT_FALSE(ticker.Tick(f));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(TickCount, before + 4);
}
