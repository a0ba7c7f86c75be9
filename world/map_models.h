// The models a loaded map needs: each tram type with its cab and extra cars, the scenery objects,
// and the six environment models of the 3-D scene; routes left without a fitting type stop running.
#pragma once
#include <functional>
#include <string>

#include "models/model.h"
#include "world/map.h"

extern TModel* EnvVest;
extern TModel* EnvCrow;
extern TModel* EnvLira;
extern TModel* EnvStbe;
extern TModel* EnvStaf;
extern TModel* EnvSpdt;

// Looks for name.md in the sub-folders of the map's folder; path is empty when none holds it.
void FindModelFolder(const std::string& name, std::string& folder, std::string& path);
// True for object rails whose model is missing or is not a scenery model.
bool ObjectModelMissing(const TRail& rail);

// A tram type the trams can be built from: an arrangement of 1 to 7 known letters with axles, a top
// speed, a positive length. why receives the reason otherwise.
bool TramTypeUsable(const TModel& model, std::string* why = nullptr);
