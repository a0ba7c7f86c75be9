#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/numeric.h"
#include "platform/text1251.h"
#include "tests/network_fixtures.h"
#include "tests/support/synthetic_city.h"
#include "world/network.h"

using namespace network_fixtures;
using testing_support::MakeRail;

namespace {

// A loop 400 m square at (100, 100) whose bottom side runs 140 -> 240 -> 340 -> 460, with a bypass
// leaving at 240 and joining again at 340. Returns the rails; `main`, `bypass` and `join` get the
// rail before the switch, the bypass's first rail and the rail after the merge.
std::vector<TRail> LoopWithBypass(int32_t& before, int32_t& straight, int32_t& bypass, int32_t& join) {
  std::vector<TRail> rails;
  before = AddPath(rails, {{140, 100}, {240, 100}});
  straight = AddPath(rails, {{240, 100}, {340, 100}});
  join = AddPath(rails, {{340, 100}, {460, 100}, {500, 140}, {500, 460}, {460, 500}, {140, 500},
                         {100, 460}, {100, 140}, {140, 100}});
  bypass = AddPath(rails, {{240, 100}, {260, 80}, {320, 80}, {340, 100}});
  return rails;
}

// The chamfered 400 m loop at (100, 100), its eight rails first, then `extra`.
std::unique_ptr<TMap> LoadSquareWith(const std::vector<TRail>& extra) {
  std::vector<TRail> rails;
  AddPath(rails, ChamferedSquare(100, 100, 400), true);
  rails.insert(rails.end(), extra.begin(), extra.end());
  return LoadRails(rails);
}

}  // namespace

TEST(Connections, StraightRailsFollowEachOther) {
  std::vector<TRail> rails;
  const int32_t a = AddPath(rails, {{120, 100}, {134, 100}, {280, 100}, {300, 120}, {300, 280}, {280, 300},
                                    {120, 300}, {100, 280}, {100, 120}},
                            true);
  auto map = LoadRails(rails);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->BuildConnections(), -1);
  EXPECT_TRUE(map->Connected);
  const TRailInfo& info = *map->RailInfo[a];
  EXPECT_EQ(info.Next0, a + 1);
  EXPECT_EQ(info.Next1, a + 1);
  EXPECT_EQ(info.Curve0, 0);
  EXPECT_DOUBLE_EQ(info.Fillet, 7);  // half of A's 14 m
  EXPECT_EQ(info.Length16, 7 * 65536);
  EXPECT_EQ(info.SwitchPos, a + 1);
  EXPECT_EQ(info.EntryRun0, -7 * 65536);
  // B's entry fillet shrinks to A's fillet; the chamfer before A keeps it at 7 too.
  EXPECT_DOUBLE_EQ(map->RailInfo[a + 1]->EntryFillet, 7);
  EXPECT_EQ(map->RailInfo[a + 1]->ContactPoint, platform::RoundToInt(7 * 65536 * 0.7));
  EXPECT_EQ(map->RailInfo[a + 1]->IsSuccessor, 1);
  // The predecessor touches A at its start: it is one of A's other links and counts as crossing it
  // (the speed limit weighs that against IsSuccessor).
  EXPECT_EQ(info.Others[0], a + 8);
  EXPECT_EQ(info.OtherCrosses[0], 1);
  EXPECT_EQ(info.Others[1], -1);
}

TEST(Connections, ADivergingSwitchTakesThePositiveSideAsSuccessorZero) {
  int32_t before, straight, bypass, join;
  auto map = LoadRails(LoopWithBypass(before, straight, bypass, join));
  ASSERT_TRUE(map);
  ASSERT_EQ(map->BuildConnections(), -1);
  const TRailInfo& sw = *map->RailInfo[before];
  EXPECT_EQ(sw.Next0, bypass);
  EXPECT_EQ(sw.Next1, straight);
  EXPECT_EQ(sw.SwitchPos, bypass);
  EXPECT_EQ(sw.FrontSwitchPos, bypass);
  EXPECT_EQ(sw.BranchSide, 1);
  EXPECT_EQ(sw.Curve1, 0);
  EXPECT_NEAR(std::fabs(sw.Curve0), std::tan(M_PI / 8), 1e-12);
  EXPECT_EQ(sw.EntryRun0, platform::RoundToInt((1 - 2 * std::atan(sw.Curve0) / sw.Curve0) * sw.Fillet * 65536));
  // The merge: both ways in have the rail after it as their only successor.
  EXPECT_EQ(map->RailInfo[straight]->Next0, join);
  EXPECT_EQ(map->RailInfo[bypass + 2]->Next0, join);
  EXPECT_EQ(map->RailInfo[bypass + 2]->Next1, join);
}

TEST(Connections, ATerminalStopWithItsTwinIsAcceptedAndLosesTheAdvanceBit) {
  std::vector<TRail> rails = {MakeRail(kindTrack, 100, 100, 200, 100, 0, 0x80),
                              MakeRail(kindTrack, 200, 100, 100, 100, 0, 0x80)};
  for (auto& r : rails) r.KindFlags |= railAdvance;
  auto map = LoadRails(rails);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->BuildConnections(), -1);
  for (int32_t i : {0, 1}) {
    EXPECT_EQ(map->RailInfo[i]->ThirdWay, 1 - i);
    EXPECT_EQ(map->RailInfo[i]->Next0, nextNone);
    EXPECT_EQ(map->Rails[i].KindFlags & railAdvance, 0);
    EXPECT_EQ(map->RailInfo[i]->Others[0], 1 - i);  // the twin is an other link, not a crossing
    EXPECT_EQ(map->RailInfo[i]->OtherCrosses[0], 0);
  }
}

TEST(Connections, RecordsLieInOneZeroedBlock) {
  std::vector<TRail> rails = {MakeRail(kindTrack, 100, 100, 200, 100, 0, 0x80),
                              MakeRail(kindTrack, 200, 100, 100, 100, 0, 0x80),
                              MakeRail(kindLinkedRail, 150, 90, 150, 110),
                              MakeRail(7, 300, 300, 400, 300)};
  auto map = LoadRails(rails);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->BuildConnections(), -1);
  ASSERT_EQ(map->RailInfoPool.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(map->RailInfo[i], &map->RailInfoPool[i]);
  EXPECT_EQ(map->RailInfo[3], nullptr);
  const TRailInfo& linked = *map->RailInfo[2];  // kind 14: links to the stop rails it crosses
  EXPECT_EQ(linked.Links[0], 0);
  EXPECT_EQ(linked.Links[1], 1);
  EXPECT_EQ(linked.EntryRun0, 0);
  EXPECT_EQ(linked.EntryRun1, 0);
  EXPECT_EQ(linked.BranchSide, 0);
  // A kind-14 rail is never linked to by others.
  EXPECT_EQ(map->RailInfo[0]->Links[0], 1);
  EXPECT_EQ(map->RailInfo[0]->Links[1], -1);
  map->FreeConnections();
  EXPECT_FALSE(map->Connected);
  EXPECT_TRUE(map->RailInfoPool.empty());
  EXPECT_EQ(map->RailInfo[0], nullptr);
}

TEST(Connections, ReportsProgressToTheStatusWindow) {
  auto map = LoadSquareWith({});
  ASSERT_TRUE(map);
  std::vector<std::string> texts;
  map->BuildConnections([&texts](const std::string& t) { texts.push_back(platform::ToUtf8(t)); });
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Составление таблицы связей между рельсами... (0/8)");
  EXPECT_EQ(texts[1], "Обнуление таблицы...");
  EXPECT_EQ(texts[2], "Составление таблицы связей между рельсами завершено успешно.");
  map = LoadSquareWith({MakeRail(kindTrack, 1000, 1000, 1100, 1000)});  // a dead end
  texts.clear();
  EXPECT_EQ(map->BuildConnections([&texts](const std::string& t) { texts.push_back(platform::ToUtf8(t)); }), 8);
  EXPECT_EQ(texts.back(), "Составление таблицы связей между рельсами прервано.");
}

// Each case adds a fault to a sound loop; the faulty rail must be marked and the build must fail.
TEST(Connections, BadNetworksAreReportedWithTheRailMarked) {
  struct Case {
    const char* name;
    std::vector<TRail> extra;
    int32_t bad;  // index of a rail that must be marked (the loop has 8 rails: 0..7)
  };
  auto track = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags = 0) {
    return MakeRail(kindTrack, x1, y1, x2, y2, 0, flags);
  };
  auto light = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return MakeRail(kindTrafficLight, x1, y1, x2, y2, 10, 20);
  };
  std::vector<TRail> crossing17, near32;
  for (int32_t k = 0; k < 17; ++k) crossing17.push_back(light(150 + 10 * k, 95, 150 + 10 * k, 105));
  for (int32_t k = 0; k < 32; ++k) near32.push_back(light(150 + 5 * k, 97, 153 + 5 * k, 97));
  const Case cases[] = {
      {"three successors", {track(480, 100, 580, 90), track(480, 100, 580, 110)}, 0},
      {"a dead end without a twin", {track(1000, 1000, 1100, 1000)}, 8},
      {"a 90-degree kink", {track(1000, 1000, 1100, 1000), track(1100, 1000, 1100, 1100),
                            track(1100, 1100, 1000, 1000)}, 8},
      {"a 24 m stop", {track(1000, 1000, 1024, 1000, 0x80), track(1024, 1000, 1000, 1000, 0x80)}, 8},
      {"a 300 m isolated raised section", {MakeRail(kindRaisedSection, 1000, 1000, 1300, 1000)}, 8},
      {"17 rails crossing one", crossing17, 0},
      {"32 rails within 4 m", near32, 0},
      {"a reversed light beside a stop", {track(1000, 1000, 1100, 1000, 0x80), light(1100, 1000, 1000, 1000)}, 8},
      {"a rail longer than 32.8 km", {track(100, 1000, 29000, 29000, 0x80), track(29000, 29000, 100, 1000, 0x80)}, 8},
  };
  for (const auto& c : cases) {
    auto map = LoadSquareWith(c.extra);
    ASSERT_TRUE(map) << c.name;
    ASSERT_EQ(map->RailCount, 8 + static_cast<int32_t>(c.extra.size())) << c.name;
    EXPECT_GE(map->BuildConnections(), 0) << c.name;
    EXPECT_FALSE(map->Connected) << c.name;
    EXPECT_TRUE(Marked(*map, c.bad)) << c.name;
  }
}

TEST(Connections, SoundVariantsOfTheBadCasesPass) {
  struct Case {
    const char* name;
    std::vector<TRail> extra;
  };
  std::vector<TRail> crossing14;
  for (int32_t k = 0; k < 14; ++k) crossing14.push_back(MakeRail(kindTrafficLight, 150 + 10 * k, 95, 150 + 10 * k, 105, 10, 20));
  const Case cases[] = {
      {"a 25 m terminal stop", {MakeRail(kindTrack, 1000, 1000, 1025, 1000, 0, 0x80),
                                MakeRail(kindTrack, 1025, 1000, 1000, 1000, 0, 0x80)}},
      {"a 330 m isolated raised section", {MakeRail(kindRaisedSection, 1000, 1000, 1330, 1000)}},
      {"14 lights crossing one rail", crossing14},
      {"a 32.7 km terminal stop", {MakeRail(kindTrack, 100, 1000, 23200, 24000, 0, 0x80),
                                   MakeRail(kindTrack, 23200, 24000, 100, 1000, 0, 0x80)}},
  };
  for (const auto& c : cases) {
    auto map = LoadSquareWith(c.extra);
    ASSERT_TRUE(map) << c.name;
    EXPECT_EQ(map->BuildConnections(), -1) << c.name;
  }
}

TEST(Connections, FullLinkAndOtherTablesStayWithinTheirSlots) {
  std::vector<TRail> lights;
  for (int32_t k = 0; k < 40; ++k) lights.push_back(MakeRail(kindTrafficLight, 150 + 5 * k, 97, 153 + 5 * k, 97, 10, 20));
  auto map = LoadSquareWith(lights);
  ASSERT_TRUE(map);
  EXPECT_GE(map->BuildConnections(), 0);
  const TRailInfo& info = *map->RailInfo[0];
  for (int32_t l = 0; l < MaxLinks; ++l) EXPECT_GE(info.Links[l], 0);
  for (int32_t o = 0; o < MaxOthers; ++o) EXPECT_GE(info.Others[o], 0);
  // The walks over full tables stop at their ends.
  map->CalcSpeedLimits();
  EXPECT_GT(RailTravelTime(*map, 0, false), 0);
}

TEST(Connections, RaisedTrackJoinsTrackOnlyAtEndPointsAndGetsItsRamps) {
  std::vector<TRail> rails;
  // A loop 800 m square whose bottom side has two raised rails in the middle.
  AddPath(rails, {{140, 100}, {200, 100}}, false);
  const int32_t raised = AddPath(rails, {{200, 100}, {400, 100}, {600, 100}}, false, kindRaisedTrack);
  AddPath(rails, {{600, 100}, {860, 100}, {900, 140}, {900, 860}, {860, 900}, {140, 900}, {100, 860},
                  {100, 140}, {140, 100}});
  // A track passing under the first raised rail: not linked to it.
  const int32_t under = AddPath(rails, {{300, 40}, {300, 160}});
  rails.push_back(MakeRail(kindTrack, 300, 160, 300, 40, 0, 0x80));
  rails[under].Flags = 0x80;  // a shuttle stop pair, so it needs no successors
  auto map = LoadRails(rails);
  ASSERT_TRUE(map);
  ASSERT_EQ(map->BuildConnections(), -1);
  EXPECT_EQ(map->RailInfo[0]->Next0, raised);
  EXPECT_EQ(map->RailInfo[raised]->Next0, raised + 1);
  EXPECT_EQ(map->RailInfo[raised + 1]->Next0, raised + 2);
  EXPECT_EQ(map->Rails[raised].Flags, 1);      // a ramp at its start
  EXPECT_EQ(map->Rails[raised + 1].Flags, 2);  // a ramp at its end
  for (int32_t l = 0; l < MaxLinks && map->RailInfo[raised]->Links[l] >= 0; ++l)
    EXPECT_NE(map->RailInfo[raised]->Links[l], under);
}

TEST(SpeedLimits, PostedSpeedsSignOnlyWhereTheyChange) {
  // Bottom side: P, A, B, C, D with limits 91.5, 91.5, 40.2, 40.2, 35.1 km/h, then E at 91.5.
  std::vector<TRail> rails;
  const int32_t p = AddPath(rails, {{120, 100}, {150, 100}}, false, kindTrack, 255);
  AddPath(rails, {{150, 100}, {180, 100}}, false, kindTrack, 255);
  AddPath(rails, {{180, 100}, {210, 100}, {240, 100}}, false, kindTrack, 84);
  AddPath(rails, {{240, 100}, {260, 100}}, false, kindTrack, 67);
  AddPath(rails, {{260, 100}, {280, 100}, {300, 120}, {300, 280}, {280, 300}, {120, 300}, {100, 280},
                  {100, 120}, {120, 100}},
          false, kindTrack, 255);
  auto map = LoadRails(rails);
  ASSERT_TRUE(map);
  ASSERT_EQ(map->BuildConnections(), -1);
  map->CalcSpeedLimits();
  const int32_t a = p + 1, b = p + 2, c = p + 3;
  EXPECT_EQ(map->RailInfo[a]->SafeSpeed, 40);
  EXPECT_EQ(map->RailInfo[b]->SafeSpeed, 1040);  // one predecessor, counted once
  EXPECT_EQ(map->RailInfo[c]->SafeSpeed, 35);
  EXPECT_DOUBLE_EQ(map->RailInfo[a]->Limit, 255 * 0.3 + 15);
  EXPECT_DOUBLE_EQ(map->RailInfo[a]->Approach, 120);  // straight on
  // Into a 45-degree chamfer with a 10 m fillet.
  const double k = std::tan(M_PI / 8);
  EXPECT_NEAR(map->RailInfo[p + 5]->Approach, 7.2 / std::sqrt(k / 10), 1e-9);
}

TEST(SpeedLimits, SwitchesCrossingsAndDeadEnds) {
  int32_t before, straight, bypass, join;
  std::vector<TRail> rails = LoopWithBypass(before, straight, bypass, join);
  // A second track crossing the straight rail of the bypass; a terminal stop pair.
  const int32_t cross = static_cast<int32_t>(rails.size());
  rails.push_back(MakeRail(kindTrack, 290, 60, 290, 140, 255, 0x80));
  rails.push_back(MakeRail(kindTrack, 290, 140, 290, 60, 255, 0x80));
  for (auto& r : rails) r.Param = r.Param ? r.Param : 255;
  auto map = LoadRails(rails);
  ASSERT_TRUE(map);
  ASSERT_EQ(map->BuildConnections(), -1);
  map->CalcSpeedLimits();
  EXPECT_DOUBLE_EQ(map->RailInfo[before]->Approach, 15);  // a switch
  EXPECT_DOUBLE_EQ(map->RailInfo[straight]->Limit, 30);   // crossed by track
  EXPECT_DOUBLE_EQ(map->RailInfo[cross]->Limit, 15);      // a dead end
  EXPECT_EQ(map->RailInfo[cross]->SafeSpeed, 15);  // a twin is no successor: no sign counted
  // Scheduled time: 70 % of the lower limit, then a 10 s switch wait scaled by the quality class.
  const TRailInfo& j = *map->RailInfo[join];
  EXPECT_DOUBLE_EQ(j.Limit, 30);  // two rails end where it starts: a merge counts as a crossing
  EXPECT_DOUBLE_EQ(RailTravelTime(*map, join, false), 120 / (0.7 * 30) * 3.6 * 25);
  map->Rails[before].Param = 0;
  EXPECT_DOUBLE_EQ(RailTravelTime(*map, before, false), (100 / (0.7 * 15) * 3.6 + 10) * 25);
}

TEST(RailServices, CurveParamIsTheTangentOfHalfTheTurn) {
  std::vector<TRail> rails = {MakeRail(kindTrack, 0, 0, 100, 0), MakeRail(kindTrack, 100, 0, 200, 100),
                              MakeRail(kindTrack, 100, 0, 200, -100), MakeRail(kindTrack, 100, 0, 300, 0)};
  TMap map;
  map.TruncateRails(4);
  for (int i = 0; i < 4; ++i) map.Rails[i] = rails[i];
  EXPECT_NEAR(RailsCurveParam(map, 0, 1), std::tan(M_PI / 8), 1e-12);  // left in map coordinates
  EXPECT_NEAR(RailsCurveParam(map, 0, 2), -std::tan(M_PI / 8), 1e-12);
  EXPECT_EQ(RailsCurveParam(map, 0, 3), 0);
  EXPECT_DOUBLE_EQ(RailLength(map, 1), std::sqrt(20000.0));
}

TEST(Connections, LongParallelRailsBuildInTimeProportionalToTheirContacts) {
  // 2,300 rails 30 km long side by side: each is tested against its neighbours only. Two short
  // rails cross the bundle's first rails, so the links found along the long rails are checked too.
  testing_support::TMapDescription d = testing_support::MakeParallelRails(2300, 10);
  const int32_t across = static_cast<int32_t>(d.Rails.size());
  d.Rails.push_back(MakeRail(kindTrack, 15000, 3510, 15000, 3530));  // crosses rails 1 and 2 halfway
  d.Rails.push_back(MakeRail(kindTrafficLight, 19996, 11676, 20000, 11676, 20, 20));  // 3 m from rail 700
  TMap map;
  ASSERT_TRUE(testing_support::LoadMapDescription(map, d));
  EXPECT_GE(map.BuildConnections(), 0);  // dead ends everywhere
  auto links = [&map](int32_t rail) {
    std::vector<int32_t> l;
    for (int32_t k = 0; k < MaxLinks && map.RailInfo[rail]->Links[k] >= 0; ++k) l.push_back(map.RailInfo[rail]->Links[k]);
    return l;
  };
  EXPECT_EQ(links(across), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(links(2), (std::vector<int32_t>{across}));
  EXPECT_EQ(links(700), (std::vector<int32_t>{across + 1}));
  EXPECT_EQ(links(0), (std::vector<int32_t>{}));
  EXPECT_EQ(links(1000), (std::vector<int32_t>{}));
}
