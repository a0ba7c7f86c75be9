// Drawing a model for a tram: the preparation around a draw and the state it leaves.
#include <cmath>

#include "tests/draw/draw_test_support.h"

namespace {

using DrawModelTest = DrawTest;

// Makes every "wc" statement of the graph raise when it runs: a fault in the middle of a model.
void MakeWindowColoursFail(TModelNode* node) {
  if (node->Kind == nkWindowColor) node->Proc = [](TModelNode*) { throw TModelFault("window colour fault"); };
  for (TModelNode* child : node->Args)
    if (child->Kind != nkFloatConst && child->Kind != nkPointConst) MakeWindowColoursFail(child);
}

std::vector<TOp> Ops(const TCalls& calls) {
  std::vector<TOp> ops;
  for (const auto& c : calls) ops.push_back(c.Op);
  return ops;
}

TEST_F(DrawModelTest, NothingWithoutAModelOrATram) {
  TModel* m = CompilePlain("end\nend\nc 255\n");
  EXPECT_TRUE(Draw(nullptr).empty());
  CurrentTrum = nullptr;
  EXPECT_TRUE(Draw(m).empty());
  gl.Calls.clear();
  DrawModel(m, true);
  EXPECT_TRUE(gl.Calls.empty());
  SetCurrentTrum(nullptr);  // ignored: still no tram
  EXPECT_EQ(CurrentTrum, nullptr);
}

TEST_F(DrawModelTest, TheWholeStreamOfADraw) {
  TModel* m = CompilePlain("end\nend\nc 255 0 0\nq 0 0 0  1 0 0  1 0 1  0 0 1\n");
  CullFaces = true;
  tram.LineWidth = 3;
  DefaultLineWidth = 2;
  const TCalls calls = Draw(m);
  EXPECT_EQ(gl.Text(),
            "Color 0 0 0\nEnable 0xb44\nCullFace 0x404\nLineWidth 3\nColor 1 0 0\nBegin 0x7\n"
            "Vertex 0 0 0\nVertex 1 0 0\nVertex 1 1 0\nVertex 0 1 0\nEnd\nLineWidth 2\nDisable 0xb44\n");
  EXPECT_EQ(PolygonCount, 1);
  // Direct: only the model's own calls.
  gl.Calls.clear();
  DrawModel(m, true);
  EXPECT_EQ(Ops(gl.Calls), (std::vector<TOp>{TOp::Color, TOp::Begin, TOp::Vertex, TOp::Vertex, TOp::Vertex,
                                              TOp::Vertex, TOp::End}));
}

TEST_F(DrawModelTest, CullingAndFaceStatements) {
  struct Case { const char* name; bool cullFaces, viewedCamera; std::vector<TOp> ops; };
  const std::vector<TOp> culled = {TOp::Color, TOp::Enable, TOp::CullFace, TOp::LineWidth, TOp::Enable,
                                   TOp::CullFace, TOp::Enable, TOp::CullFace, TOp::Disable, TOp::LineWidth,
                                   TOp::Disable};
  const std::vector<TOp> plain = {TOp::Color, TOp::Disable, TOp::LineWidth, TOp::LineWidth, TOp::Disable};
  const Case cases[] = {
      {"car", true, false, culled},
      {"car", false, false, plain},
      {"car", true, true, plain},  // from inside the car the camera rides in
      {"-car", true, false, plain},  // a cab
  };
  for (const Case& c : cases) {
    FreeAllModels();
    TModel* m = CompilePlain("end\nend\nback\nfront\nfrontback\n", false, c.name);
    CullFaces = c.cullFaces;
    tram.Viewed = tram.CameraCar = c.viewedCamera;
    EXPECT_EQ(Ops(Draw(m)), c.ops) << c.name << c.cullFaces << c.viewedCamera;
    EXPECT_EQ(tram.CabModel, c.name[0] == '-');
  }
}

TEST_F(DrawModelTest, EnvironmentValues) {
  TModel* m = CompilePlain("end\nend\n");
  tram.PassDoorState = 0.25;
  tram.DriverDoorState = 0.5;
  tram.RouteDigit = 4;
  tram.RouteSuffix = 3;
  tram.Speed = 0.5;
  tram.Controller = -0.75;
  tram.MetersPerPixel = 0.125;
  tram.TripDistance = 1500;
  tram.RandomSeed = -7;
  DayAngle = M_PI;
  LightLevel = 0.8;
  Draw(m);
  const float want[EnvironmentValueCount] = {0.8f, 0.25f, 0.5f, 5, 2, 180, -1, -0.75f, 0.125f, 0, 1500, -7};
  for (int i = 0; i < EnvironmentValueCount; ++i) EXPECT_FLOAT_EQ(EnvironmentValues[i].Value[0], want[i]) << i;
  tram.ShowSpeed = 1;
  tram.Headlights = 1;
  Draw(m);
  EXPECT_FLOAT_EQ(EnvironmentValues[6].Value[0], 45);
  EXPECT_FLOAT_EQ(EnvironmentValues[9].Value[0], 1);
}

TEST_F(DrawModelTest, NightFloorForTheRidersOwnTram) {
  TModel* m = CompilePlain("end\nend\nc 255\n");
  LightLevel = 0.1;
  tram.Headlights = 1;
  tram.Viewed = 1;
  const auto colours = CallArgs(Draw(m), TOp::Color);
  EXPECT_FLOAT_EQ(colours[1][0], 0.3f);
  EXPECT_FLOAT_EQ(EnvironmentValues[0].Value[0], 0.1f);  // "light" reads the true level
  EXPECT_EQ(LightLevel, 0.1);
  EXPECT_FLOAT_EQ(tram.WindowRGB[0], 0.3f);  // the window colour is set before the floor
  EXPECT_FLOAT_EQ(tram.WindowRGB[2], 0.03f);
  tram.Viewed = 0;  // another tram keeps the dark
  EXPECT_FLOAT_EQ(CallArgs(Draw(m), TOp::Color)[1][0], 0.1f);
}

TEST_F(DrawModelTest, DoubleSidedCarDrivenInReverse) {
  const std::string body = "end\nend\ncont hd\nc 1\ncont\ncont hr\nc 2\ncont\nc -5\nc -34\n";
  tram.HeadCar = tram.TailCar = 0;
  tram.HeadCar = 1;
  tram.Headlights = 1;
  tram.IndicatorRight = 1;
  tram.Reversed = 1;
  TModel* two = CompilePlain("DoubleSided\n" + body, false, "two");
  TModel* one = CompilePlain(body, false, "one");
  tram.TailCar = 0;
  // Reversed and double-sided: the head car counts as "hr", the right indicator is the model's left.
  auto colours = CallArgs(Draw(two), TOp::Color);
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_FLOAT_EQ(colours[1][0], 2 / 255.0f);
  EXPECT_EQ(colours[2], (std::vector<float>{1, 0.5f, 0}));
  EXPECT_EQ(colours[3], (std::vector<float>{0.6f, 0.6f, 0.6f}));  // -34 needs the tail car
  tram.TailCar = 1;
  tram.HeadCar = 0;
  EXPECT_EQ(CallArgs(Draw(two), TOp::Color).back(), (std::vector<float>{1, 1, 0.6f}));
  // One-sided: the flag means nothing.
  tram.HeadCar = 1;
  tram.TailCar = 0;
  colours = CallArgs(Draw(one), TOp::Color);
  EXPECT_FLOAT_EQ(colours[1][0], 1 / 255.0f);
  EXPECT_FLOAT_EQ(colours[2][0], 0.6f);
}

TEST_F(DrawModelTest, AFaultyModelIsReportedOnceAndDrawingGoesOn) {
  TModel* bad = CompileOptimised("end\nend\nc 255\nwc\nc 0\n", false, "bad");
  MakeWindowColoursFail(bad->Root);
  TModel* good = CompileOptimised("end\nend\nc 0 255 0\n", false, "good");
  Draw(bad);
  EXPECT_FALSE(bad->Running);
  EXPECT_EQ(CallDepth, 0);
  auto reports = platform::TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text, "Error in Models.RenredModel!\r\nwindow colour fault\r\nModel.Name = bad\r\n.");
  EXPECT_EQ(CallArgs(gl.Calls, TOp::Color).size(), 2u);  // black, then c 255: the run stopped at "wc"
  EXPECT_EQ(gl.Calls.back().Op, TOp::Disable);             // and the draw still put its state back
  Draw(bad);
  EXPECT_TRUE(platform::TakeReports().empty());  // not again every frame
  const auto colours = CallArgs(Draw(good), TOp::Color);
  EXPECT_EQ(colours.back(), (std::vector<float>{0, 1, 0}));
}

TEST_F(DrawModelTest, AFaultInsideACallUnwindsTheCall) {
  TModel* bad = CompilePlain("Part\nend\nend\npush\nwc\npop\n", true, "badpart");
  MakeWindowColoursFail(bad->Root);
  TModel* m = CompilePlain("end\nend\nshow badpart\nshow badpart\n");
  const TCalls calls = Draw(m);
  EXPECT_EQ(CountOps(calls, TOp::Push), 1u);
  EXPECT_EQ(CountOps(calls, TOp::Pop), 1u);  // the pop is sent although the body failed
  EXPECT_EQ(CallDepth, 0);
  EXPECT_FALSE(bad->Running);
  EXPECT_FALSE(m->Running);
  EXPECT_EQ(platform::TakeReports().size(), 1u);
}

}  // namespace
