#include "cab/scene.h"

// Until the scene lands the cab view shows an empty city.
void DrawScene(platform::TGlCalls&, const TSceneView&) {}
void DrawSky(platform::TGlCalls&, const TSceneView&) {}
void MarkRailEnds(TMap&) {}
