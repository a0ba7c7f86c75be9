// A small world for the scene tests: a map of a few rails with its models in a temporary program
// folder, loaded as the start window loads one, and the recorded calls of a frame cut into
// primitives (mode, colour, vertices) so that tests ask what was drawn where.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cab/scene.h"
#include "platform/gl_calls.h"
#include "tests/trums/trum_world.h"

namespace scene_tests {

using trum_tests::TTrumWorld;
using testing_support::MakeRail;
using testing_support::TMapDescription;

struct TVertex {
  float X, Y, Z;
};

struct TPrimitive {
  platform::TGlEnum Mode = 0;
  float Colour[3] = {0, 0, 0};
  std::vector<TVertex> Vertices;
  std::vector<std::array<float, 3>> Colours;  // the colour of each vertex
};

// The primitives of a recording, in order; colours as set before each vertex.
inline std::vector<TPrimitive> Primitives(const platform::TGlRecorder& rec) {
  using TOp = platform::TGlRecorder::TOp;
  std::vector<TPrimitive> out;
  std::array<float, 3> colour{0, 0, 0};
  bool open = false;
  for (const auto& call : rec.Calls) {
    switch (call.Op) {
      case TOp::Color: colour = {call.Args[0], call.Args[1], call.Args[2]}; break;
      case TOp::Begin:
        out.emplace_back();
        out.back().Mode = call.Enum;
        std::copy(colour.begin(), colour.end(), out.back().Colour);
        open = true;
        break;
      case TOp::Vertex:
        if (open) {
          out.back().Vertices.push_back({call.Args[0], call.Args[1], call.Args[2]});
          out.back().Colours.push_back(colour);
        }
        break;
      case TOp::End: open = false; break;
      default: break;
    }
  }
  return out;
}

inline size_t VertexCount(const std::vector<TPrimitive>& prims) {
  size_t n = 0;
  for (const auto& p : prims) n += p.Vertices.size();
  return n;
}

class TSceneWorld : public TTrumWorld {
 public:
  TSceneWorld() {
    View.CameraX = 1000;
    View.CameraY = 1000;
    View.CameraZ = 2;
    View.ViewHeading = 0;  // looking along the map's -Y
    View.TrackVisibility = View.TreeVisibility = View.ObjectVisibility = 1000;
    View.FarVisibility = 4000;
    View.EnvironmentTram = &Environment;
    TickCount = 0;
  }

  // A model file below the program folder ("city/Environment/lira.md").
  void WriteModel(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(Folder.Path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Loads the rails (and types) as a map; false when the map or its network fails.
  bool LoadRails(const std::vector<TRail>& rails, const std::vector<std::pair<int32_t, std::string>>& types = {}) {
    TMapDescription d;
    d.Rails = rails;
    d.Types = types;
    MapObject = std::make_unique<TMap>();
    Map = MapObject.get();
    MapObject->FileName = testing_support::WriteMapFile(Folder.Path() + "/city/map.tr", d, testing_support::TMapForm::KD4);
    if (!MapObject->LoadFromFile()) return false;
    MapFolder = "city";
    MapObject->LoadModels();
    MapObject->RemoveMissingObjects();
    MapObject->BuildConnections();  // dead ends are no fault for the scene
    if (MapObject->RailInfo.empty()) return false;
    MapObject->CalcSpeedLimits();
    Occupancy.assign(M().RailCount, 0);
    return true;
  }

  std::vector<TPrimitive> Draw() {
    platform::TGlRecorder rec;
    DrawScene(rec, View);
    Last = rec;
    return Primitives(rec);
  }

  TSceneView View;
  TTrum Environment;
  platform::TGlRecorder Last;
};

}  // namespace scene_tests
