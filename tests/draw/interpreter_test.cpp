// The model interpreter: what each statement sends to OpenGL and does to the tram's drawing state.
#include <cmath>

#include "platform/numeric.h"
#include "platform/random.h"
#include "tests/draw/draw_test_support.h"

namespace {

class InterpreterTest : public DrawTest {
 protected:
  // Tram flags by letter: H head car, T tail car, L headlights, B brake lights, < > indicators,
  // R driven reversed (the model is double-sided), C a cab model, S ShowSpeed, D doors open,
  // P switch pulse 0.5, V viewed from its own camera car.
  void SetFlags(const std::string& flags) {
    tram = TDrawState{};
    tram.CurrentRGB[0] = 0.25f, tram.CurrentRGB[1] = 0.5f, tram.CurrentRGB[2] = 0.75f;
    tram.PackedColour = 200 | 100 << 8 | 50 << 16;
    auto has = [&](char ch) { return flags.find(ch) != std::string::npos; };
    tram.HeadCar = has('H');
    tram.TailCar = has('T');
    tram.Headlights = has('L');
    tram.BrakeLights = has('B');
    tram.IndicatorLeft = has('<');
    tram.IndicatorRight = has('>');
    tram.Reversed = has('R');
    tram.ShowSpeed = has('S');
    tram.PassDoorState = has('D') ? 1 : 0;
    tram.SwitchPulse = has('P') ? 0.5 : 0;
    tram.Viewed = tram.CameraCar = has('V');
  }
  static std::string Header(const std::string& flags) {
    return flags.find('R') != std::string::npos ? "DoubleSided\nend\nend\n" : "end\nend\n";
  }
  static std::string NameFor(const std::string& flags) {
    return flags.find('C') != std::string::npos ? "-cab" : "car";
  }
};

void ExpectColour(const float* rgb, std::initializer_list<double> want, const std::string& what) {
  const double* w = want.begin();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], w[i], 1e-6) << what << " channel " << i;
}

TEST_F(InterpreterTest, ColourCodesAgainstTramFlags) {
  struct Case { const char* text; const char* flags; double r, g, b; bool lit; };
  const double l = 0.5, d = 0.6 * l;  // light level, and the dim colour of an unlit lamp
  const Case cases[] = {
      {"c 255 0 0", "", l, 0, 0, true},
      {"c 51", "", 0.1, 0.1, 0.1, true},
      {"c 51 102", "", 0.1, 0.2, 0.2, true},
      {"c 1 2 3 4", "", 0.25, 0.5, 0.75, true},  // more than three values: the colour stays
      {"c 300", "", 0.25, 0.5, 0.75, false},     // an unknown code sends the colour again (plain only)
      {"c -10", "", 0.25, 0.5, 0.75, false},
      {"c -1", "", 200 / 255.0 * l, 100 / 255.0 * l, 50 / 255.0 * l, true},
      {"c -1 255", "", l, l, l, true},                 // shaded to white
      {"c -1 0", "", 0, 0, 0, true},                   // shaded to black
      {"c -1 191", "", (200 / 255.0 * 0.5039370078740157 + 0.4960629921259843) * l,
       (100 / 255.0 * 0.5039370078740157 + 0.4960629921259843) * l,
       (50 / 255.0 * 0.5039370078740157 + 0.4960629921259843) * l, true},
      {"c -2", "HL", 1, 1, 0.6 * l, true},
      {"c -2", "TL", d, d, d, false},
      {"c -2", "H", d, d, d, false},
      {"c -2", "HLR", d, d, d, false},  // reversed: the head car's front lamps are its -34 lamps
      {"c -2", "LCS", 1, 1, 0.6 * l, true},
      {"c -2", "HLC", d, d, d, false},
      {"c -34", "TLR", 1, 1, 0.6 * l, true},
      {"c -34", "TL", d, d, d, false},
      {"c -3", "TL", 1, 0, 0, true},
      {"c -3", "HL", d, 0, 0, false},
      {"c -35", "HLR", 1, 0, 0, true},
      {"c -4", "TB", 1, 0, 0, true},
      {"c -4", "T", d, 0, 0, false},
      {"c -36", "HBR", 1, 0, 0, true},
      {"c -36", "TBR", d, 0, 0, false},
      {"c -5", "<", 1, 0.5, 0, true},
      {"c -5", "<R", d, 0.3 * l, 0, false},  // reversed: the left lamp shows the right indicator
      {"c -5", ">R", 1, 0.5, 0, true},
      {"c -5", "<C", d, 0.3 * l, 0, false},
      {"c -5", "<CS", 1, 0.5, 0, true},
      {"c -6", ">", 1, 0.5, 0, true},
      {"c -6", "<", d, 0.3 * l, 0, false},
      {"c -7", "", 0.2, 0.2, 0, false},
      {"c -7", "P", 0.6, 0.6, 0, false},
      {"c -7", "CP", 0.2, 0.2, 0, false},
      {"c -7", "CSP", 0.6, 0.6, 0, false},
      {"c -8", "D", 1, 0.5, 0, true},
      {"c -8", "", d, 0.3 * l, 0, false},
      {"c -9", "L", 1, 0.5, 0, true},
      {"c -9", "LC", d, 0.3 * l, 0, false},
  };
  for (bool optimised : {false, true}) {
    for (const Case& c : cases) {
      if (optimised && std::string(c.text) == "c 300") continue;  // folded, 300 is a colour value
      FreeAllModels();
      SetFlags(c.flags);
      LightLevel = l;
      TModel* m = CompileAs(optimised, Header(c.flags) + c.text, false, NameFor(c.flags));
      const TCalls calls = Draw(m);
      const std::string what = std::string(c.text) + " [" + c.flags + "]" + (optimised ? " optimised" : "");
      ExpectColour(tram.CurrentRGB, {c.r, c.g, c.b}, what);
      EXPECT_EQ(tram.Lit != 0, c.lit) << what;
      const auto colours = CallArgs(calls, TOp::Color);
      ASSERT_EQ(colours.size(), 2u) << what;  // the draw's black, then the statement's
      ExpectColour(colours[1].data(), {tram.CurrentRGB[0], tram.CurrentRGB[1], tram.CurrentRGB[2]}, what);
    }
  }
}

TEST_F(InterpreterTest, SelfLitNightAndMainColours) {
  LightLevel = 0.5;
  TModel* m = CompileOptimised("end\nend\nlc 255 0 51\nclc\nnc 255 0 51\nmc 100 200 255\nc -1\ncwc\n");
  tram.Identity = 12345;
  tram.PackedColour = 7;
  platform::RandSeed = 99;
  const TCalls calls = Draw(m);
  const auto colours = CallArgs(calls, TOp::Color);
  ASSERT_EQ(colours.size(), 6u);
  ExpectColour(colours[1].data(), {1, 0, 0.2}, "lc is not scaled by the light");
  ExpectColour(colours[2].data(), {1, 0, 0.2}, "clc sends the current colour");
  ExpectColour(colours[3].data(), {0.3, 0, 0.06}, "nc by day");
  // mc: each channel jittered by the generator seeded with the tram's identity, then restored.
  EXPECT_EQ(platform::RandSeed, 99u);
  platform::RandSeed = 12345;
  int32_t want[3];
  const int operands[3] = {100, 200, 255};
  for (int i = 0; i < 3; ++i) want[i] = platform::RoundToInt(operands[i] * (0.9 + 0.1 * platform::Random()));
  ExpectColour(colours[4].data(), {want[0] / 255.0 * 0.5, want[1] / 255.0 * 0.5, want[2] / 255.0 * 0.5}, "mc, c -1");
  ExpectColour(colours[5].data(), {0.15, 0.15, 0.15}, "cwc: the day's window colour");
  EXPECT_EQ(tram.PackedColour, 7);  // "mc" holds for one draw
  tram.Headlights = 1;
  const auto night = CallArgs(Draw(m), TOp::Color);
  ExpectColour(night[3].data(), {1, 0, 0.2}, "nc at night");
  ExpectColour(night[5].data(), {0.3, 0.3, 0.15}, "cwc: the night's window colour");
}

TEST_F(InterpreterTest, WindowColoursAndSlots) {
  struct Case { const char* text; double r, g, b; float slot2, slot3; };
  const double l = 0.5;
  const Case cases[] = {
      {"wc -2", 0.15, 0.15, 0.15, -2, 0},
      {"wc -1", 200 / 255.0 * 0.9 * l, 100 / 255.0 * 0.9 * l, 50 / 255.0 * 0.9 * l, -1, 0},
      {"wc 102", 0.4 * l * 0.9, 0.4 * l * 0.9, 0.4 * l * 0.9, -1, 0},
      {"wc 0 51 102", 0, 0.2 * l * 0.9, 0.4 * l * 0.9, -1, 0},
      {"wc -3", 0.1, 0.2, 0.3, -3, 0},  // the window colour stays
      {"wc -6", 0.1, 0.2, 0.3, 7, -6},  // a window code: only slot 3
      {"wc 300", 0.1, 0.2, 0.3, 7, 300},
  };
  for (const Case& c : cases) {
    FreeAllModels();
    TModel* m = CompilePlain(std::string("Part\nend\nend\n") + c.text + "\ncwc\n");
    LightLevel = l;
    tram.PackedColour = 200 | 100 << 8 | 50 << 16;
    Draw(m);  // the draw starts with the day's window colour: overwrite it through the body
    tram.WindowRGB[0] = 0.1f, tram.WindowRGB[1] = 0.2f, tram.WindowRGB[2] = 0.3f;
    PropertySlots[2].Value[0] = 7;
    PropertySlots[3].Value[0] = 8;
    gl.Calls.clear();
    RenredModel(m);
    ExpectColour(tram.WindowRGB, {c.r, c.g, c.b}, c.text);
    EXPECT_EQ(PropertySlots[2].Value[0], c.slot2) << c.text;
    EXPECT_EQ(PropertySlots[3].Value[0], c.slot3) << c.text;
    const auto colours = CallArgs(gl.Calls, TOp::Color);
    ASSERT_EQ(colours.size(), 1u) << c.text;  // "wc" sends nothing; "cwc" the window colour
    ExpectColour(colours[0].data(), {c.r, c.g, c.b}, c.text);
  }
}

TEST_F(InterpreterTest, PointsBlockDrawsOnlyAfterALitColour) {
  const std::string text = "end\nend\nc -2\nv point light 2 3\nc 255\nv point light 5 6\n";
  const auto vertices = CallArgs(Draw(CompilePlain(text)), TOp::Vertex);
  ASSERT_EQ(vertices.size(), 1u);
  EXPECT_EQ(vertices[0], (std::vector<float>{1, 6, 5}));  // stored (x, z, y)
  EXPECT_EQ(PolygonCount, 0);
  // Folded points blocks send their points whatever the lamp: models are made against that.
  FreeAllModels();
  EXPECT_EQ(CallArgs(Draw(CompileOptimised(text)), TOp::Vertex).size(), 2u);
}

TEST_F(InterpreterTest, WindowMaskOfTenValues) {
  TModel* m = CompilePlain("end\nend\nwm 1 2 3 4 5 6 7 8 9 10\n");
  Draw(m);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(PropertySlots[4 + i].Value[0], i + 1) << i;
  EXPECT_EQ(PropertySlots[11].Value[0], 10);
}

TEST_F(InterpreterTest, PrimitivesCountPolygonsAndGlassKeepsTheColour) {
  TModel* m = CompilePlain(
      "end\nend\nc 255\nt 0 0 0 1 0 0 1 1 0  0 0 1 1 0 1 1 1 1  0 0 2\nq 0 0 0 1 0 0 1 1 0 0 1 0\n"
      "p 0 0 0 1 0 0 1 1 0\nl 0 0 0 1 0 0\nglass 0 0 0 1 0 0 1 1 0\n");
  const TCalls calls = Draw(m);
  EXPECT_EQ(PolygonCount, 2 + 1 + 1 + 1);  // triangles (7 vertices), a quad, a polygon, the glass
  const auto begins = CallArgs(calls, TOp::Begin);
  EXPECT_EQ(CountOps(calls, TOp::Begin), 5u);
  EXPECT_EQ(calls[calls.size() - 3].Op, TOp::Color);  // the current colour again after the glass
  EXPECT_EQ(calls[calls.size() - 3].Args[0], 1.0f);
  tram.Viewed = tram.CameraCar = 1;  // no glass from inside the rider's own car
  Draw(m);
  EXPECT_EQ(PolygonCount, 4);
}

TEST_F(InterpreterTest, TransformsPassTheLanguageAxes) {
  TModel* m = CompilePlain(
      "end\nend\npush\ntranslate 1 2 3\nscale 4 5 6\nrotate 90 0 0 1\ntransform 1 1 1  2 1 1  1 2 1  1 1 2\npop\n");
  const TCalls calls = Draw(m);
  const auto t = CallArgs(calls, TOp::Translate);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(CallArgs(calls, TOp::Scale)[0], (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(CallArgs(calls, TOp::Rotate)[0], (std::vector<float>{90, 0, 0, 1}));
  // Columns a - o, b - o, c - o and o, in stored (x, z, y) order.
  EXPECT_EQ(CallArgs(calls, TOp::MultMatrix)[0],
            (std::vector<float>{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(CountOps(calls, TOp::Push), 1u);
  EXPECT_EQ(CountOps(calls, TOp::Pop), 1u);
}

TEST_F(InterpreterTest, PopInsideAContInsideAPushEndsBoth) {
  TModel* m = CompilePlain("end\nend\npush\ntranslate light 0 0\ncont hd\nc 1\npop\nc 2\n");
  tram.HeadCar = 1;
  const TCalls calls = Draw(m);
  std::vector<TOp> ops;
  for (const auto& c : calls) ops.push_back(c.Op);
  EXPECT_EQ(ops, (std::vector<TOp>{TOp::Color, TOp::Disable, TOp::LineWidth, TOp::Push, TOp::Translate, TOp::Color,
                                   TOp::Pop, TOp::Color, TOp::LineWidth, TOp::Disable}));
}

TEST_F(InterpreterTest, ContConditionsAreOredAndCodesMustAllMatch) {
  struct Case { const char* conds; const char* flags; int32_t digit, suffix; bool runs; };
  const Case cases[] = {
      {"light .x", "", 0, 0, true},       // light 1 > 0
      {"light .x", "dark", 0, 0, false},  // both conditions 0
      {".y .x", "", 0, 0, true},          // the second passes
      {"hd 5", "H", 4, 0, true},
      {"hd 5", "T", 4, 0, false},
      {"hd 5", "H", 3, 0, false},
      {"md mr", "R", 0, 0, true},         // a middle car drawn reversed: code 7
      {"md", "R", 0, 0, false},
      {"htd", "HT", 0, 0, true},
      {"1", "", -1, 0, false},            // a speed-sign tram has no route code
  };
  for (const Case& c : cases) {
    FreeAllModels();
    tram = TDrawState{};
    const std::string flags = c.flags;
    tram.HeadCar = flags.find('H') != std::string::npos;
    tram.TailCar = flags.find('T') != std::string::npos;
    tram.Reversed = flags.find('R') != std::string::npos;
    tram.RouteDigit = c.digit;
    tram.RouteSuffix = c.suffix;
    LightLevel = flags == "dark" ? 0 : 1;
    TModel* m = CompilePlain(std::string("DoubleSided\nend\n.x .-. light 1\n.y .+. light 1\nend\ncont ") + c.conds +
                             "\nc 7\ncont\n");
    EXPECT_EQ(CountOps(Draw(m), TOp::Color), c.runs ? 2u : 1u) << c.conds << " [" << c.flags << "]";
  }
}

TEST_F(InterpreterTest, ReturnColorGivesTheCallerItsColourBack) {
  for (bool optimised : {false, true}) {
    FreeAllModels();
    TModel* m = CompileAs(optimised, "end\nend\nc 51\nshow rc\nl 0 0 0 1 1 1\n");
    const auto colours = CallArgs(Draw(m), TOp::Color);
    ASSERT_EQ(colours.size(), 4u) << optimised;
    ExpectColour(colours[2].data(), {200 / 255.0, 0, 0}, "inside the lamp");
    ExpectColour(colours[3].data(), {0.2, 0.2, 0.2}, "after the lamp");
    ExpectColour(tram.CurrentRGB, {0.2, 0.2, 0.2}, "current colour");
    // Drawn on its own, the model ends with black.
    TModel* rc = FindModel("rc", "", "Parts", {}, true);
    ASSERT_NE(rc, nullptr);
    const TCalls calls = Draw(rc);
    EXPECT_EQ(calls[calls.size() - 3].Op, TOp::Color);
    EXPECT_EQ(calls[calls.size() - 3].Args[0], 0.0f);
  }
}

TEST_F(InterpreterTest, CallDepthLimitReportsOncePerDrawAndUnwinds) {
  int hook = 0;
  static int* hookCount;
  hookCount = &hook;
  OnCallDepthExceeded = [] { ++*hookCount; };
  TModel* deep = FindModel("deep", "", "Parts", {}, true);
  ASSERT_NE(deep, nullptr);
  const TCalls calls = Draw(deep);
  EXPECT_EQ(CountOps(calls, TOp::Color), 1u + 1 + MaxCallDepth);  // black, the draw's own level, 100 calls
  EXPECT_EQ(CallDepth, 0);
  EXPECT_FALSE(deep->Running);
  EXPECT_EQ(hook, 1);
  auto reports = platform::TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text, U("Превышение допустимой глубины вызова модели!\r\n\r\nПоследняя модель: deep"));
  Draw(deep);  // the next frame: the world hears of it again, the user does not
  EXPECT_EQ(hook, 2);
  EXPECT_TRUE(platform::TakeReports().empty());
  EXPECT_EQ(CallDepth, 0);
}

TEST_F(InterpreterTest, RecursionKeepsEachLevelsArguments) {
  // Each level draws its line after the deeper levels have run: the caller's .n must survive.
  TModel* m = CompileOptimised("Part\nend\n:.n 3\nend\ncont .n\nshow test .-. .n 1\nl point .n 0 0 point .n 0 1\ncont\n",
                               true);
  const auto vertices = CallArgs(Draw(m), TOp::Vertex);
  ASSERT_EQ(vertices.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(vertices[i][0], 1 + i / 2) << i;
  EXPECT_EQ(CallDepth, 0);
}

// The recorded calls as comparable text: operation and arguments.
std::vector<std::string> CallTexts(const TCalls& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    std::string t = std::to_string(static_cast<int>(c.Op)) + ":" + std::to_string(c.Enum);
    for (int i = 0; i < c.Count; ++i) {
      t += ' ';
      t += std::to_string(c.Args[i]);
    }
    out.push_back(t);
  }
  return out;
}

TEST_F(InterpreterTest, BareColourStatementsChangeNothingOptimisedOrNot) {
  // A bare "c" inside and outside a primitive, a bare "wc": the rest of the model is drawn, in
  // the same colours whether the model runs as compiled or optimised.
  struct Case { std::string text; size_t primitives; };
  const Case cases[] = {
      {"end\nend\ncwc\nc 51\nt 0 0 0 1 0 0 0 1 0 c\nl 0 0 0 1 1 1\n", 2},
      {"end\nend\nc 51\nc\nq 0 0 0 1 0 0 1 1 0 0 1 0\n", 1},
      {"end\nend\nwc 0 51 102\nwc\ncwc\nl 0 0 0 1 1 1\n", 1},
  };
  for (const auto& [text, primitives] : cases) {
    std::vector<std::string> pictures[2];
    for (bool optimised : {false, true}) {
      FreeAllModels();
      tram = TDrawState{};
      LightLevel = 1;
      pictures[optimised] = CallTexts(Draw(CompileAs(optimised, text)));
      EXPECT_TRUE(platform::TakeReports().empty()) << text << optimised;
      EXPECT_EQ(CountOps(gl.Calls, TOp::Begin), primitives) << text << optimised;
      EXPECT_EQ(CountOps(gl.Calls, TOp::End), primitives) << text << optimised;
    }
    EXPECT_EQ(pictures[0], pictures[1]) << text;
  }
}

TEST_F(InterpreterTest, AFaultInsideAPrimitiveEndsIt) {
  // A statement that raises inside a triangle block nested in a push: both are closed on the way out.
  TModelNode fault, vertex, primitive, push;
  fault.Proc = [](TModelNode*) { throw TModelFault("test fault"); };
  vertex.Proc = VertexProc;
  TModelNode point;
  vertex.Args = {&point};
  primitive.Proc = PrimitiveProc;
  primitive.Mode = platform::glTriangles;
  primitive.Args = {&vertex, &fault, &vertex};
  push.Proc = PushPopProc;
  push.Args = {&primitive};
  gl.Calls.clear();
  EXPECT_THROW(PushPopProc(&push), TModelFault);
  std::vector<TOp> ops;
  for (const auto& c : gl.Calls) ops.push_back(c.Op);
  EXPECT_EQ(ops, (std::vector<TOp>{TOp::Push, TOp::Begin, TOp::Vertex, TOp::End, TOp::Pop}));
}

TEST_F(InterpreterTest, CallBudgetStopsAModelThatCallsItselfTwice) {
  int hook = 0;
  static int* hookCount;
  hookCount = &hook;
  OnCallDepthExceeded = [] { ++*hookCount; };
  // 2^17 - 1 runs of the part unchecked; every run sends one colour.
  TModel* m = CompilePlain("Part\nend\n:.n 16\nend\nc 1\ncont .n\nshow test .-. .n 1\nshow test .-. .n 1\ncont\n", true);
  const TCalls calls = Draw(m);
  EXPECT_EQ(CountOps(calls, TOp::Color), 1u + 1 + MaxModelCalls);  // black, the draw's own run, the calls made
  EXPECT_EQ(CallDepth, 0);
  EXPECT_FALSE(m->Running);
  EXPECT_EQ(hook, 1);
  auto reports = platform::TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text, U("Превышение допустимой глубины вызова модели!\r\n\r\nПоследняя модель: test"));
  EXPECT_EQ(CountOps(Draw(m), TOp::Color), 1u + 1 + MaxModelCalls);  // each draw has its own budget
  EXPECT_EQ(hook, 2);
  EXPECT_TRUE(platform::TakeReports().empty());
  // A tree within the budget is drawn whole.
  FreeAllModels();
  m = CompilePlain("Part\nend\n:.n 12\nend\nc 1\ncont .n\nshow test .-. .n 1\nshow test .-. .n 1\ncont\n", true);
  EXPECT_EQ(CountOps(Draw(m), TOp::Color), 1u + (1u << 13) - 1);
  EXPECT_EQ(hook, 2);
}

TEST_F(InterpreterTest, TheDeepestBlocksInTheDeepestCallsAreDrawn) {
  // 64 nested pushes in a part that calls itself 100 deep: every pass stays on the stack.
  std::string text = "Part\nend\nend\n";
  for (int i = 0; i < 64; ++i) text += "push\n";
  text += "c 1\nshow test\n";
  for (int i = 0; i < 64; ++i) text += "pop\n";
  for (bool optimised : {false, true}) {
    FreeAllModels();
    TModel* m = CompileAs(optimised, text, true);
    const TCalls calls = Draw(m);
    EXPECT_EQ(CountOps(calls, TOp::Push), 64u * (MaxCallDepth + 1)) << optimised;
    EXPECT_EQ(CountOps(calls, TOp::Pop), 64u * (MaxCallDepth + 1)) << optimised;
    EXPECT_EQ(CallDepth, 0);
    platform::TakeReports();
  }
}

TEST_F(InterpreterTest, AWindowModelTakingFewerValuesIsDrawn) {
  // w2 takes its two points and one window slot of the call's six values.
  for (bool optimised : {false, true}) {
    FreeAllModels();
    const auto vertices = CallArgs(Draw(CompileAs(optimised, "end\nend\nw 0 0 0  1 2 3\n")), TOp::Vertex);
    ASSERT_EQ(vertices.size(), 2u) << optimised;
    EXPECT_EQ(vertices[0], (std::vector<float>{0, 0, 0})) << optimised;
    EXPECT_EQ(vertices[1], (std::vector<float>{1, 3, 2})) << optimised;  // stored (x, z, y)
  }
}

}  // namespace
