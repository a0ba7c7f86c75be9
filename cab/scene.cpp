// The scene's entry points (cab/scene.h) are built in the kandor_scene library (scene_walk.cpp and
// its neighbours), which draws only through TGlCalls, so that off-screen tests link it without the
// toolkit; the cab view's library links it.
#include "cab/scene.h"
