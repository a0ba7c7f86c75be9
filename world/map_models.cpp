// Loading the map's models: every problem becomes one line of ModelErrors and the loading goes on;
// the whole text is reported once at the end.
#include "world/map_models.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/text1251.h"

TModel* EnvVest = nullptr;
TModel* EnvCrow = nullptr;
TModel* EnvLira = nullptr;
TModel* EnvStbe = nullptr;
TModel* EnvStaf = nullptr;
TModel* EnvSpdt = nullptr;

namespace {

std::string NotFound() { return platform::FromUtf8("Не найдена модель "); }

enum class TFileLoad { Unreadable, Broken, Loaded };

// Compiles one file of a map's type into model. A file that has no header (not a word in it, or
// characteristics that never reach their "end") cannot say whether it is a tram, a cab or a
// scenery object: it gets its own line here, naming it, and counts as broken.
TFileLoad LoadMapModel(const std::string& path, TModel* model) {
  if (!LoadModel(path, true, model, false, path + ": ", false)) return TFileLoad::Unreadable;
  if (model->EmptyText) ModelErrors += path + ": " + platform::FromUtf8("Файл модели пуст!") + "\r\n";
  else if (!model->HeaderEnded)
    ModelErrors += path + ": " + platform::FromUtf8("Характеристики не закрыты словом end!") + "\r\n";
  else return TFileLoad::Loaded;
  return TFileLoad::Broken;
}

// The bogies, bellows and coupling that a tram type names itself are made with its trams; one
// that cannot be found would leave every tram without it, unsaid. It is found (and compiled) now,
// the way the trams look for it, so that its absence and its errors come with the map's others.
// The shared standard parts that the header names by default may be absent.
void CheckTramParts(const TModel& type, const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : {type.BogieName[0], type.BogieName[1], type.BogieName[2], type.AModel, type.CModel})
    if (!name.empty() && !IsStandardPartName(name) && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  for (const std::string& name : names)
    if (!FindModel(name, type.SubFolder, MapFolder, {}, false))
      ModelErrors += NotFound() + folder + name + ".md\r\n";
}

}  // namespace

void FindModelFolder(const std::string& name, std::string& folder, std::string& path) {
  path.clear();
  const std::string mapPath = ProgramFolder + "\\" + MapFolder;
  for (const platform::TFolderEntry& entry : platform::ListFolder(mapPath)) {
    if (!entry.IsFolder || entry.Name == "." || entry.Name == "..") continue;
    folder = entry.Name;
    const std::string candidate = mapPath + "\\" + entry.Name + "\\" + name + ".md";
    if (platform::FileExists(candidate)) {
      path = candidate;
      return;
    }
  }
}

bool ObjectModelMissing(const TRail& rail) {
  if (rail.Kind() != kindObject) return false;
  if (!Map || rail.ObjectModel < 0 || rail.ObjectModel >= static_cast<int32_t>(Map->TypeNames.size())) return true;
  const std::string& name = Map->TypeNames[rail.ObjectModel];
  if (name.empty()) return true;
  const TModel* m = FindModelInstance(name, "*", MapFolder, false, {}, false);
  return !(m && m->Static);
}

bool TramTypeUsable(const TModel& m, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  const auto n = static_cast<int32_t>(m.Arrangement.size());
  if (n < 1 || n > 7 || m.CarsPerUnit != n) return fail("arrangement");
  int32_t points = 0;
  for (char c : m.Arrangement) {
    if (c != '-' && c != 'T' && c != 'V' && c != 'W') return fail("arrangement");
    points += c == 'W' ? 4 : c == '-' ? 0 : 2;
  }
  if (points < 2 || points != m.APerVagon || m.APerVagon > MaxCars * 4) return fail("axles");
  if (!(m.MaxSpeed > 0) || !std::isfinite(m.MaxSpeed) || !std::isfinite(m.Power)) return fail("speed");
  for (int k = 0; k < 3; ++k)
    if (!(m.FLen[k] + m.BLen[k] > 0) || !std::isfinite(m.BogieBasis[k]) || !std::isfinite(m.TrumBasis[k]))
      return fail("length");
  return true;
}

void TMap::LoadModels(const std::function<void(const std::string& text)>& statusText) {
  ModelErrors.clear();
  const int32_t typeEnd = TypeEnd();
  for (int32_t i = 0; i < typeEnd; ++i) {
    std::string name = TypeNames[i];
    if (name.empty()) continue;
    std::string path;
    FindModelFolder(name, TypeFolders[i], path);
    if (statusText) statusText(platform::FromUtf8("Загрузка моделей... (") + name + ")");
    if (path.empty()) {
      ModelErrors += NotFound() + name + "\r\n";
      TypeNames[i].clear();
      continue;
    }
    const std::string folder = path.substr(0, path.rfind('\\') + 1);
    TModel* model = NewModel();
    TypeModels[i] = model;
    const TFileLoad load = LoadMapModel(path, model);
    if (load == TFileLoad::Unreadable)
      ModelErrors += platform::FromUtf8("Ошибка открытия файла: ") + path + "\r\n";
    if (load != TFileLoad::Loaded) {
      TypeNames[i].clear();
      continue;
    }
    if (model->Static || model->Part) continue;
    // A tram: its cab and the models of its further cars.
    const std::string cabPath = folder + model->PanelName + ".md";
    if (const TFileLoad cab = LoadMapModel(cabPath, NewModel()); cab != TFileLoad::Loaded) {
      if (cab == TFileLoad::Unreadable) ModelErrors += NotFound() + cabPath + "\r\n";
      TypeNames[i].clear();
      continue;
    }
    std::string extra = name;
    bool complete = true;
    for (int32_t n = model->CarsPerUnit - 1; n > 0; --n) {
      extra = "=" + extra;
      const std::string extraPath = folder + extra + ".md";
      if (const TFileLoad car = LoadMapModel(extraPath, NewModel()); car != TFileLoad::Loaded) {
        if (car == TFileLoad::Unreadable) ModelErrors += NotFound() + extra + "\r\n";
        TypeNames[i].clear();
        complete = false;
        break;
      }
    }
    if (!complete) continue;
    // A type the trams cannot be built from is refused here rather than failing in every tram.
    std::string why;
    if (!TramTypeUsable(*model, &why)) {
      ModelErrors += platform::FromUtf8("Неверные характеристики модели ") + name + " (" + why + ")\r\n";
      TypeNames[i].clear();
      continue;
    }
    CheckTramParts(*model, folder);
  }

  TModel** env[6] = {&EnvVest, &EnvCrow, &EnvLira, &EnvStbe, &EnvStaf, &EnvSpdt};
  const char* envNames[6] = {"vest", "crow", "lira", "stbe", "staf", "spdt"};
  for (int k = 0; k < 6; ++k) {
    *env[k] = FindModel(envNames[k], "Environment", MapFolder, {}, false);
    if (!*env[k])
      ModelErrors += " " + NotFound() + MapFolder + "\\" + "environment\\" + envNames[k] + ".md" + "\r\n";
  }

  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < RouteSuffixCount; ++s) {
      TRoute& route = Routes[d][s];
      if (route.PointCount < 2) continue;
      auto filter = [&] {
        for (int32_t t = 0; t < MaxTypes; ++t) {
          if (!route.Allowed[t]) continue;
          bool keep = t < static_cast<int32_t>(TypeNames.size()) && !TypeNames[t].empty();
          if (keep) {
            const TModel* m = FindModelInstance(TypeNames[t], TypeFolders[t], MapFolder, false, {}, false);
            keep = m && !m->Static && m->Cargo == (s == 13);
          }
          if (!keep) RouteDisallowModel(route, t);
        }
      };
      filter();
      if (route.AllowedCount == 0) {
        RouteSetModels(route, 0, MaxTypes - 1);
        filter();
      }
      if (route.AllowedCount == 0) {
        route.PointCount = 0;
        route.TrumsPlanned = 0;
        ModelErrors += platform::FromUtf8("На маршрут ") + RouteDigits[d] + RouteSuffixes[s] +
                       platform::FromUtf8(" нет подходящих моделей") + "\r\n";
      }
    }

  if (!ModelErrors.empty()) platform::PostReport(platform::TReportKind::Error, "Error", ModelErrors);
}

void TMap::RemoveMissingObjects() {
  RemoveTest = ObjectModelMissing;
  RemoveRails();
  const int32_t typeEnd = std::max<int32_t>(TypeEnd(), 0);
  for (auto& digit : Routes)
    for (auto& route : digit)
      for (int32_t t = 0; t < MaxTypes; ++t)
        if (t >= typeEnd || TypeNames[t].empty()) RouteDisallowModel(route, t);
}
