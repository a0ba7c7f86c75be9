// Shared by the drawing benchmarks: the sample tram of the drawing fixtures, loaded optimised or as
// compiled, and drawn as a tram of several cars.
#pragma once
#include <cstdint>
#include <string>

#include "models/compiler.h"
#include "models/draw_model.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"

namespace bench_support {

inline void DrawStartUpOnce() {
  static bool done = false;
  if (!done) ModelsStartUp();
  done = true;
}

// A model of the drawing fixtures by name and folder; optimised unless told otherwise.
inline TModel* LoadDrawFixture(const std::string& name, const std::string& subFolder, const std::string& folder,
                               bool optimised) {
  DrawStartUpOnce();
  FreeAllModels();
  ProgramFolder = platform::BackslashPath(KANDOR_DRAW_FIXTURES);
  ModelErrors = optimised ? "" : "as compiled";
  TModel* m = FindModel(name, subFolder, folder, {}, false);
  ModelErrors.clear();
  return m;
}

// A model text compiled as if it lay in city\tram.
inline TModel* CompileDrawText(const std::string& text, bool optimised) {
  DrawStartUpOnce();
  FreeAllModels();
  ProgramFolder = platform::BackslashPath(KANDOR_DRAW_FIXTURES);
  ModelErrors = optimised ? "" : "as compiled";
  TModel* m = NewModel();
  m->Name = "bench";
  m->Folder = "city";
  m->SubFolder = "tram";
  LoadModel(text, false, m, false, "", false);
  ModelErrors.clear();
  return m;
}

// Draws the model once per car, with the car flags a view sets: head, middles, tail.
inline void DrawCars(TModel* model, TDrawState& tram, int cars) {
  for (int car = 0; car < cars; ++car) {
    tram.HeadCar = car == 0;
    tram.TailCar = car == cars - 1;
    tram.MiddleCar = !tram.HeadCar && !tram.TailCar;
    DrawModel(model, false);
  }
}

}  // namespace bench_support
