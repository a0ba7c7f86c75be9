// Shared set-up of the drawing tests: a recorder in place of OpenGL, one tram to draw for, and the
// fixture program folder with the sample tram and its parts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/draw_model.h"
#include "models/optimiser.h"
#include "platform/gl_calls.h"
#include "platform/report.h"
#include "tests/models/models_test_support.h"

inline std::string DrawFixtureFolder() { return platform::BackslashPath(KANDOR_DRAW_FIXTURES); }

using TCalls = std::vector<platform::TGlRecorder::TCall>;
using TOp = platform::TGlRecorder::TOp;

class DrawTest : public ModelsTest {
 protected:
  void SetUp() override {
    ModelsTest::SetUp();
    ProgramFolder = DrawFixtureFolder();
    MapFolder = "city";
    platform::SetGl(&gl);
    CurrentTrum = nullptr;
    SetCurrentTrum(&tram);
    LightLevel = 1;
    DefaultLineWidth = 1;
    CullFaces = false;
    InlineModels = true;
    OnCallDepthExceeded = nullptr;
    DayAngle = 0;
    platform::TakeReports();
  }
  void TearDown() override {
    platform::SetGl(nullptr);
    CurrentTrum = nullptr;
    InlineModels = true;
    OnCallDepthExceeded = nullptr;
    platform::TakeReports();
    ModelsTest::TearDown();
  }
  // The optimiser leaves a model as compiled while ModelErrors holds text: the plain graph.
  TModel* CompilePlain(const std::string& text, bool asPart = false, const std::string& name = "test") {
    ModelErrors = "plain";
    TModel* m = Compile(text, asPart, false, name);
    EXPECT_EQ(ModelErrors, "plain") << text;
    ModelErrors.clear();
    return m;
  }
  TModel* CompileOptimised(const std::string& text, bool asPart = false, const std::string& name = "test") {
    TModel* m = Compile(text, asPart, false, name);
    EXPECT_EQ(ModelErrors, "") << text;
    return m;
  }
  TModel* CompileAs(bool optimised, const std::string& text, bool asPart = false, const std::string& name = "test") {
    return optimised ? CompileOptimised(text, asPart, name) : CompilePlain(text, asPart, name);
  }
  // A model file of the fixture folder, e.g. "city\\tram\\tram.md".
  TModel* LoadFile(const std::string& path, bool optimised) {
    if (!optimised) ModelErrors = "plain";
    TModel* m = NewModel();
    EXPECT_TRUE(LoadModel(ProgramFolder + "\\" + path, true, m, false, "", false));
    EXPECT_EQ(ModelErrors, optimised ? "" : "plain") << path;
    ModelErrors.clear();
    return m;
  }
  const TCalls& Draw(TModel* m) {
    gl.Calls.clear();
    DrawModel(m, false);
    return gl.Calls;
  }
  platform::TGlRecorder gl;
  TDrawState tram;
};

inline std::vector<std::vector<float>> CallArgs(const TCalls& calls, TOp op) {
  std::vector<std::vector<float>> out;
  for (const auto& c : calls)
    if (c.Op == op) out.emplace_back(c.Args.begin(), c.Args.begin() + c.Count);
  return out;
}

inline size_t CountOps(const TCalls& calls, TOp op) {
  size_t n = 0;
  for (const auto& c : calls) n += c.Op == op;
  return n;
}
