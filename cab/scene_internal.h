// What the parts of the 3-D scene share while one frame is drawn: the view wedge, the lit colour,
// the environment tram, and the drawing routines that one part hands to another.
#pragma once
#include <cmath>
#include <cstdint>

#include "cab/scene.h"
#include "models/model.h"
#include "world/map.h"
#include "world/tram_views.h"

class TTrum;
struct TDrawState;

namespace scene {

using ::VectorAngle;  // the world's angle of a vector, in (-2 pi, 0]

struct TScene {
  platform::TGlCalls& Gl;
  const TSceneView& View;
  TMap& Map;
  double Heading = 0;             // ViewHeading, radians
  double ViewX = 0, ViewY = 1;    // the view direction in map orientation (sin h, -cos h)
  double NLx = 0, NLy = 0, NRx = 0, NRy = 0;  // the wedge's side-plane normals
  double Light = 1;               // LightFactor
  TTrum* Environment = nullptr;   // current tram of the scenery models

  TScene(platform::TGlCalls& gl, const TSceneView& view, TMap& map);

  // Visible unless both ends lie outside the square of half-side d around the eye or both lie
  // beyond one side plane by more than r. Map coordinates.
  bool InViewWedge(double r, double x1, double y1, double x2, double y2, double d) const;
  bool InViewWedge(double r, double x, double y, double d) const { return InViewWedge(r, x, y, x, y, d); }
  // Four corners: the distance test on the first two, each plane test failing only for all four.
  bool InViewWedgeQuad(double r, const double (&x)[4], const double (&y)[4], double d) const;
  bool InViewSquare(double x, double y, double d) const {
    return std::fabs(x - View.CameraX) < d && std::fabs(y - View.CameraY) < d;
  }
  void Tick() const {
    if (View.RunSimulationClock) View.RunSimulationClock();
  }
  void SetLitColor(double r, double g, double b) const {
    Gl.Color3f(static_cast<float>(r * Light), static_cast<float>(g * Light), static_cast<float>(b * Light));
  }
  // A vertex given in map coordinates: the scene's y is the negated map Y.
  void Vertex(double x, double y, double z) const {
    Gl.Vertex3f(static_cast<float>(x), static_cast<float>(-y), static_cast<float>(z));
  }
  // The environment tram made current with the state plain track asks of it.
  TDrawState& PrepareEnvironment() const;
  // A scenery model at a map point, turned to a heading in degrees.
  void DrawModelAt(TModel* model, double heading, double x, double y, double z) const;
  // The line width and metres per pixel of the models drawn at a map point.
  void SetLabelScale(TDrawState& draw, double x, double y) const;
};

// The track (scene_track.cpp).
double WireStaggerOffset(int32_t j, int32_t k);
struct TTrackPiece {
  double SX, SY, EX, EY;  // start and end, map coordinates
  double Z = 0;           // base height at the start
  double Rise = 0;        // height gained by the end
  int32_t LineToCut = 0;  // -1, 0 (the wire) or +1
  int32_t CutCount = 0;   // > 0 skips that many sub-segments of the line; either sign reports a point
  double Jitter = 0;      // the quality class the jitter comes from
  double Turn = 0;        // radians the piece turns over its length (positive counter-clockwise on the map)
  double Colour = 0;      // blue of the rails: the class / 255
};
// Draws the piece; outX/outY receive the point after |CutCount| sub-segments of LineToCut.
void DrawTrackSegment(const TScene& s, const TTrackPiece& piece, double* outX = nullptr, double* outY = nullptr);
void DrawTrack(const TScene& s, int32_t rail);
void DrawRaisedTrack(const TScene& s, int32_t rail);
// The piece count of the frog's cut, a bounded whole number.
int32_t FrogCutCount(double fillet, double k0, double k1);
// The rail in the connection record's links that has this rail as a successor, or -1.
int32_t FirstPredecessor(const TMap& map, int32_t rail);

// Signals, trees, line objects and the sky (scene_items.cpp).
void DrawTrafficLight(const TScene& s, int32_t rail);
void DrawSignalPost(const TScene& s, int32_t rail);
void DrawTreeLine(const TScene& s, int32_t rail);
void AddTree(const TScene& s, int32_t kind, double size, double x, double y);
void FlushTrees(const TScene& s);
void AddLineObject(const TScene& s, int32_t rail);
void FlushLineObjects(const TScene& s);
void DrawLineObject(const TScene& s, int32_t rail);
int32_t TreeCount();  // trees waiting in the buffer

// The trams (scene_trams.cpp).
void DrawTrams(const TScene& s);

}  // namespace scene
