// A player tram for the cab view's tests: an empty tram with a hand-made type, on a map of a few
// rails, so that keys, camera, display and sounds run without loading a city.
#pragma once
#include <memory>

#include "cab/game.h"
#include "world/trums.h"

namespace cab_tests {

struct TCabFixture {
  TCabFixture() {
    SavedMap = Map;
    Map = &City;
    City.RailCount = 3;
    City.Rails[0].Param = 50;
    City.Rails[1].Param = 120;
    City.Rails[2].Param = 60;
    Type.CPositions[0] = 3;
    Type.CPositions[1] = 5;
    Type.APerVagon = 2;
    Type.DriverDist[1] = 4;
    Type.DriverDist[2] = 2;
    Type.GameName = "T3";
    Tram->Model[0] = &Type;
    Tram->AxleCount = 4;
    Tram->CarCount = 1;
  }
  ~TCabFixture() { Map = SavedMap; }

  TMap City;
  TModel Type;
  std::unique_ptr<TTrum> Tram = std::make_unique<TTrum>();
  TCabGame Game;
  TMap* SavedMap = nullptr;
};

}  // namespace cab_tests
