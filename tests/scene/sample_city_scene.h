// The sample city that ships in data/, loaded as the start window loads it, with its fleet out on
// the routes and snapshotted, for scene tests that look at every kind of item at once.
#pragma once
#include <string>

#include "platform/files.h"
#include "platform/text1251.h"
#include "tests/scene/scene_test_support.h"

namespace scene_tests {

class TSampleCityScene : public TSceneWorld {
 public:
  // The map's origin in the generator: the south-west corner of the main loop.
  static constexpr int32_t OriginX = 13500, OriginY = 14000;

  bool LoadSample(bool withTrams) {
    ProgramFolder = platform::BackslashPath(KANDOR_DATA_FOLDER);
    MapObject = std::make_unique<TMap>();
    Map = MapObject.get();
    Map->FileName = ProgramFolder + platform::FromUtf8("\\Город\\город.tr");
    if (!Map->LoadFromFile()) return false;
    MapFolder = platform::FromUtf8("Город");
    Map->LoadModels();
    Map->RemoveMissingObjects();
    if (!ModelErrors.empty() || Map->BuildConnections() != -1) return false;
    Map->CalcSpeedLimits();
    TrumTotal = 0;
    for (int d = 0; d < RouteDigitCount; ++d)
      for (int s = 0; s < RouteSuffixCount; ++s) {
        TRoute& route = Map->Routes[d][s];
        if (route.PointCount < 2) continue;
        Map->FindRoutePath(d, s);
        Map->CalcRouteTimes(d, s);
        route.StopCount = Map->CountRouteStops(d, s);
        route.TrumsPlanned = 2;
        TrumTotal += 2;
      }
    MarkRailEnds(*Map);
    Occupancy.assign(Map->RailCount, 0);
    if (!withTrams) return true;
    CreateAllTrams();
    for (int32_t steps = 0; TrumsOut < TrumCount && steps < 20000; ++steps) WorldStep();
    for (int32_t i = 0; i < TrumCount; ++i) {
      TTrum& t = *TrumList[i];
      t.UpdateGeometry();
      t.FrameVisible = t.Active;
      t.FrameBodyFrames = t.BodyFrames;
      t.FrameBogieFrames = t.BogieFrames;
    }
    return TrumsOut > 0;
  }
};

}  // namespace scene_tests
