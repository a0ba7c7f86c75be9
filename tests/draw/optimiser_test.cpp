// The model optimiser: what it rewrites, and that the rewritten models draw the same pictures.
#include <algorithm>
#include <filesystem>

#include "models/node_procs.h"
#include "platform/files.h"
#include "tests/draw/draw_test_support.h"
#include "tests/draw/picture.h"
#include "tests/support/map_writer.h"

namespace {

using OptimiserTest = DrawTest;

std::vector<uint8_t> Kinds(const ARModelNode& nodes) {
  std::vector<uint8_t> k;
  for (const TModelNode* n : nodes) k.push_back(n->Kind);
  return k;
}

// Every node of the model where its Index says, and no child pointing at a freed node.
void ExpectPacked(const TModel* m) {
  ASSERT_EQ(static_cast<int32_t>(m->Nodes.size()), m->NodeCount);
  for (int32_t i = 0; i < m->NodeCount; ++i) {
    EXPECT_EQ(m->Nodes[i]->Index, i);
    for (const TModelNode* child : m->Nodes[i]->Args)
      if (child->Index >= 0) {
        EXPECT_EQ(m->Nodes[child->Index], child) << m->Nodes[i]->Name;
      }
  }
}

// ---- pictures: optimised against plain ----

struct TTramState {
  const char* Name;
  double Light;
  bool Cull;
  TDrawState State;
};

std::vector<TTramState> TramStates() {
  std::vector<TTramState> states(3);
  states[0] = {"head car by day", 1, false, {}};
  states[0].State.HeadCar = 1;
  states[0].State.ShowSpeed = 1;
  states[0].State.Speed = 0.2;
  states[1] = {"tail car at night, reversed", 0.2, true, {}};
  states[1].State.TailCar = 1;
  states[1].State.Headlights = 1;
  states[1].State.Reversed = 1;
  states[1].State.IndicatorLeft = 1;
  states[1].State.PassDoorState = 1;
  states[1].State.RouteDigit = 4;
  states[1].State.Identity = 77;
  states[2] = {"middle car of the rider's tram", 0.6, true, {}};
  states[2].State.MiddleCar = 1;
  states[2].State.Viewed = states[2].State.CameraCar = 1;
  states[2].State.BrakeLights = 1;
  states[2].State.SwitchPulse = 0.7;
  states[2].State.PassDoorState = 0.5;
  states[2].State.RouteDigit = -1;
  return states;
}

// Model files below a program folder, as program paths relative to it.
std::vector<std::string> ModelFiles(const std::string& linuxFolder) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(linuxFolder))
    if (e.is_regular_file() && e.path().extension() == ".md") {
      std::string rel = std::filesystem::relative(e.path(), linuxFolder).string();
      std::replace(rel.begin(), rel.end(), '/', '\\');
      files.push_back(rel);
    }
  std::sort(files.begin(), files.end());
  return files;
}

class OptimisedPictures : public OptimiserTest {
 protected:
  // The pictures of a model file in every tram state; empty when it does not compile cleanly.
  std::vector<std::vector<TPictureCall>> Pictures(const std::string& path, bool optimised, int32_t& polygons) {
    FreeAllModels();
    ModelErrors = optimised ? "" : "plain";
    TModel* m = NewModel();
    const bool opened = LoadModel(ProgramFolder + "\\" + path, true, m, false, "", false);
    const bool clean = opened && ModelErrors == (optimised ? "" : "plain");
    ModelErrors.clear();
    std::vector<std::vector<TPictureCall>> pictures;
    if (!clean) return pictures;
    if (optimised) ExpectPacked(m);
    polygons = 0;
    for (const TTramState& s : TramStates()) {
      tram = s.State;
      LightLevel = s.Light;
      CullFaces = s.Cull;
      InitPropsProc(nullptr);
      pictures.push_back(Picture(Draw(m)));
      polygons += PolygonCount;
      platform::TakeReports();
    }
    return pictures;
  }
  // allClean: every file must compile without errors (else files of compile errors are skipped).
  void CompareFolder(const std::string& linuxFolder, bool allClean) {
    ProgramFolder = platform::BackslashPath(linuxFolder);
    int compared = 0;
    for (const std::string& path : ModelFiles(linuxFolder)) {
      // Past the call-depth limit the pictures differ by design: inlining saves call levels.
      if (path == "Parts\\deep.md") continue;
      int32_t plainPolygons = 0, optimisedPolygons = 0;
      const auto plain = Pictures(path, false, plainPolygons);
      EXPECT_TRUE(!plain.empty() || !allClean) << path << " does not compile cleanly";
      if (plain.empty()) continue;  // a fixture of compile errors
      for (bool inlining : {true, false}) {
        InlineModels = inlining;
        const auto optimised = Pictures(path, true, optimisedPolygons);
        ASSERT_EQ(optimised.size(), plain.size()) << path;
        for (size_t i = 0; i < plain.size(); ++i)
          EXPECT_EQ(ComparePictures(plain[i], optimised[i], 1e-5), "")
              << path << ", " << TramStates()[i].Name << (inlining ? "" : ", no inlining");
        EXPECT_EQ(plainPolygons, optimisedPolygons) << path;
      }
      ++compared;
    }
    EXPECT_GT(compared, 5);
  }
};

TEST_F(OptimisedPictures, EveryDrawingFixtureDrawsAsCompiled) { CompareFolder(KANDOR_DRAW_FIXTURES, true); }
TEST_F(OptimisedPictures, EveryLanguageFixtureDrawsAsCompiled) { CompareFolder(KANDOR_MODEL_FIXTURES, false); }

// ---- what the optimiser rewrites ----

TEST_F(OptimiserTest, ConstantConditionsDecideContBlocks) {
  struct Case { const char* conds; std::vector<uint8_t> kinds; };
  const Case cases[] = {
      {"0", {nkInitProps, nkCodeColor}},                       // never runs: gone with its statements
      {"2.5", {nkInitProps, nkCodeColor, nkCodeColor}},        // always runs: its statements in its place
      {"light 2.5", {nkInitProps, nkCodeColor, nkCodeColor}},  // a constant true condition decides alone
      {"light 0", {nkInitProps, nkCont, nkCodeColor}},
      {"hd 2.5", {nkInitProps, nkCont, nkCodeColor}},          // the position test stays
  };
  for (const Case& c : cases) {
    FreeAllModels();
    TModel* m = CompileOptimised(std::string("end\nend\ncont ") + c.conds + "\nc light\ncont\nc 5\n");
    EXPECT_EQ(Kinds(m->Root->Args), c.kinds) << c.conds;
    ExpectPacked(m);
  }
  FreeAllModels();
  TModel* m = CompileOptimised("end\nend\ncont light 0\nc light\ncont\n");
  const TModelNode* cont = m->Root->Args[1];
  ASSERT_EQ(cont->Kind, nkCont);
  EXPECT_EQ(cont->Args[2]->Args.size(), 1u);  // the constant false condition is gone
  FreeAllModels();
  m = CompileOptimised("end\nend\ncont hd 2.5\nc light\ncont\n");
  EXPECT_TRUE(m->Root->Args[1]->Args[2]->Args.empty());  // no condition left: the position decides
}

TEST_F(OptimiserTest, ConstantsAndColoursAreFolded) {
  TModel* m = CompileOptimised("end\n.k .*. 2 25.5\n.n .+. light .k\nend\nc .k 0\nc light\nc 300\nq 0 0 0 1 0 0 1 1 0 0 1 0\n");
  // .k is known now; .n still runs; the quad sends its points without a call per vertex.
  EXPECT_EQ(Kinds(m->Root->Args), (std::vector<uint8_t>{nkFloatExpr, nkInitProps, nkCodeColor, nkCodeColor,
                                                          nkCodeColor, nkFixedPrimitive}));
  EXPECT_EQ(m->Root->Args[0]->Name, ".+.");
  const TModelNode* c = m->Root->Args[2];
  EXPECT_EQ(c->Name, "glColor");
  EXPECT_EQ(c->Proc, GlColorConstProc);
  ASSERT_EQ(c->Args.size(), 3u);
  EXPECT_EQ(c->Args[0]->Value[0], 51);
  EXPECT_EQ(c->Args[0]->Name, "51.000");
  EXPECT_EQ(m->Root->Args[3]->Proc, CodeColorProc);  // a code known only when drawing
  // A code above 255 becomes a colour of its own when folded: models rely on it.
  EXPECT_EQ(m->Root->Args[4]->Proc, GlColorConstProc);
  const auto colours = CallArgs(Draw(m), TOp::Color);
  EXPECT_FLOAT_EQ(colours.back()[0], 300 / 255.0f);
  EXPECT_EQ(m->Root->Args[5]->Args.size(), 4u);
  ExpectPacked(m);
}

TEST_F(OptimiserTest, ConstantTransformsMoveThePoints) {
  TModel* m = CompileOptimised("end\nend\npush\ntranslate 1 2 3\nc 5\nq 0 0 0 1 0 0 1 1 0 0 1 0\npop\n");
  EXPECT_EQ(Kinds(m->Root->Args), (std::vector<uint8_t>{nkInitProps, nkCodeColor, nkFixedPrimitive}));
  const TModelNode* q = m->Root->Args[2];
  // Stored (x, z, y) plus the translation's language (x, y, z) on the same OpenGL axes.
  EXPECT_EQ(std::vector<float>(q->Args[2]->Value, q->Args[2]->Value + 3), (std::vector<float>{2, 2, 4}));
  EXPECT_TRUE(q->Args[2]->Const);
  FreeAllModels();
  // "back" after the transform stops the folding; so does a point known only when drawing.
  for (const char* body : {"translate 1 2 3\nback\nq 0 0 0 1 0 0 1 1 0\n", "translate 1 2 3\nt 0 0 0 1 0 0 light 1 0\n"}) {
    TModel* kept = CompileOptimised(std::string("end\nend\npush\n") + body + "pop\n");
    ASSERT_EQ(kept->Root->Args.back()->Kind, nkPushPop) << body;
    EXPECT_EQ(kept->Root->Args.back()->Args[0]->Kind, nkTranslate) << body;
    FreeAllModels();
  }
}

TEST_F(OptimiserTest, AContOfVariablePointsIsNotMovedByAFoldedTransform) {
  // The cont holds no transform, but its point is known only when drawing: the translate must
  // stay, or the point would be drawn unmoved.
  const std::string text = "end\nend\npush\ntranslate 1 0 0\ncont hd\nl 0 0 0 light 0 0\ncont\npop\n";
  tram.HeadCar = 1;
  const auto plain = Picture(Draw(CompilePlain(text)));
  FreeAllModels();
  const auto optimised = Picture(Draw(CompileOptimised(text)));
  EXPECT_EQ(ComparePictures(plain, optimised, 1e-6), "");
}

TEST_F(OptimiserTest, DoorTypeIsKnownOutsideAContAndNotAfterIt) {
  InlineModels = false;  // keep the calls to look at them
  struct Case { const char* body; bool known; };
  const Case cases[] = {
      {"dt 2\n", true},
      {"cont hd\ndt 2\ncont\n", false},
      {"", true},  // the default 0 of a model on its own
  };
  for (const Case& c : cases) {
    FreeAllModels();
    TModel* m = CompileOptimised(std::string("end\nend\n") + c.body + "d 0 0 0 1 0 0\n");
    const TModelNode* call = m->Root->Args.back();
    ASSERT_EQ(call->Kind, nkShow) << c.body;
    ASSERT_NE(call->Model, nullptr);
    EXPECT_TRUE(call->Resolved);
    const TModelNode* type = call->Model->Args[2];  // d: a, b, type, count, left, right
    EXPECT_EQ(type->Const, c.known) << c.body;
    EXPECT_EQ(type->IsArg, !c.known) << c.body;
    if (c.known) {
      EXPECT_EQ(type->Value[0], *c.body ? 2 : 0) << c.body;
    }
    EXPECT_EQ(call->Name, "show \"d\" " + std::to_string(call->Model->Index));
  }
}

TEST_F(OptimiserTest, WindowCallsSeeTheWindowCodesKnownAtLoadTime) {
  InlineModels = false;
  struct Case { const char* body; bool known; float code, window; };
  const Case cases[] = {
      {"", true, -2, 0},          // a model's own defaults
      {"wc 100\n", true, -1, 0},  // a colour of its own
      {"wc -6\n", true, -2, -6},  // a window code: the colour code stays
      {"wc light\n", false, 0, 0},
  };
  for (const Case& c : cases) {
    FreeAllModels();
    TModel* m = CompileOptimised(std::string("end\nend\n") + c.body + "w 0 0 0  0 0 1  1 0 1  1 0 0\n");
    const TModelNode* call = m->Root->Args.back();
    ASSERT_EQ(call->Kind, nkShow) << c.body;
    ASSERT_NE(call->Model, nullptr) << c.body;
    const TModelNode* code = call->Model->Args[4];  // w4: four corners, then the window slots
    const TModelNode* window = call->Model->Args[5];
    EXPECT_EQ(code->Const, c.known) << c.body;
    EXPECT_EQ(window->Const, c.known) << c.body;
    if (c.known) {
      EXPECT_EQ(code->Value[0], c.code) << c.body;
      EXPECT_EQ(window->Value[0], c.window) << c.body;
    }
  }
}

TEST_F(OptimiserTest, InliningStopsAtAHundredCountedNodes) {
  testing_support::TTempFolder temp;
  std::filesystem::create_directories(temp.Path() + "/Parts");
  ProgramFolder = platform::BackslashPath(temp.Path());
  // A part of n colour statements counts n + 1 nodes with its root.
  for (int n : {98, 99}) {
    std::string text = "Part\nend\nend\n";
    for (int i = 0; i < n; ++i) text += "c " + std::to_string(i) + "\n";
    ASSERT_TRUE(platform::WriteWholeFile(ProgramFolder + "\\Parts\\p" + std::to_string(n) + ".md", text));
  }
  TModel* m = CompileOptimised("end\nend\nshow p98\nshow p99\n");
  ASSERT_EQ(m->Root->Args.size(), 1u + 98 + 1);
  EXPECT_EQ(m->Root->Args[1]->Kind, nkCodeColor);  // inlined
  EXPECT_EQ(m->Root->Args.back()->Kind, nkShow);    // called
  EXPECT_EQ(CountOps(Draw(m), TOp::Color), 1u + 98 + 99);
  ExpectPacked(m);
}

TEST_F(OptimiserTest, ReturnColorAndArgumentsOfAnInlinedModel) {
  TModel* m = CompileOptimised("end\n.a .+. light 1\nend\nshow rc\nshow lamp point .a 0 0\n");
  const auto kinds = Kinds(m->Root->Args);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), nkShow), 0);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), nkReturnColor), 1);
  // The lamp's free point becomes a copy of the caller's value, computed when drawing.
  LightLevel = 0.5;
  tram.HeadCar = tram.Headlights = 1;
  const auto vertices = CallArgs(Draw(m), TOp::Vertex);
  ASSERT_FALSE(vertices.empty());
  EXPECT_FLOAT_EQ(vertices.back()[0], 1.5f);
  ExpectPacked(m);
}

TEST_F(OptimiserTest, AModelArgumentPassesThroughAnInlinedPart) {
  // The part's model argument is free in the generic instance: the inlined copy takes the model
  // from the caller's own argument when drawing.
  const std::string text = "Part\nend\n:@k draww\nend\nshow leaf @k\n";
  const auto plain = Picture(Draw(CompilePlain(text, true)));
  FreeAllModels();
  TModel* m = CompileOptimised(text, true);
  for (const TModelNode* n : m->Root->Args)  // leaf is inlined; its own call takes the model when drawing
    EXPECT_TRUE(n->Kind != nkShow || n->Model == nullptr) << n->Name;
  const auto optimised = Picture(Draw(m));
  EXPECT_EQ(ComparePictures(plain, optimised, 1e-6), "");
  EXPECT_EQ(CountOps(gl.Calls, TOp::Vertex), 4u);
  ExpectPacked(m);
}

TEST_F(OptimiserTest, ARecursiveModelIsNeverInlinedIntoItself) {
  TModel* m = CompileOptimised("Part\nend\n:.n 3\nend\ncont .n\nshow test .-. .n 1\ncont\n", true);
  const TModelNode* cont = m->Root->Args.back();
  ASSERT_EQ(cont->Kind, nkCont);
  const TModelNode* call = cont->Args.back();
  ASSERT_EQ(call->Kind, nkShow);
  EXPECT_EQ(call->Model, m);
  ExpectPacked(m);
}

TEST_F(OptimiserTest, ARecursiveTreeWithAConstantStopUnrollsAtLoadTime) {
  TModel* m = CompileOptimised("end\nend\nshow tree 3\n");
  int trees = 0;
  for (const TModel* model : ModelList) trees += model->Name == "tree";
  EXPECT_LE(trees, 5);  // the generic instance and one per level at most
  const TCalls calls = Draw(m);
  EXPECT_EQ(CountOps(calls, TOp::Begin), 7u);  // 1 + 2 + 4 branches
  FreeAllModels();
  const auto plain = Picture(Draw(CompilePlain("end\nend\nshow tree 3\n")));
  EXPECT_EQ(ComparePictures(plain, Picture(calls), 1e-5), "");
}

TEST_F(OptimiserTest, ARecursiveModelWithAVariableStopStopsSpecialising) {
  TModel* m = CompileOptimised("end\nend\nshow bush 3\n");
  int bushes = 0;
  for (const TModel* model : ModelList) bushes += model->Name == "bush";
  EXPECT_LE(bushes, 102);  // the generic instance takes over past the nesting limit
  const TCalls calls = Draw(m);
  EXPECT_EQ(CountOps(calls, TOp::Begin), 3u);  // n = 3, 2, 1 by day
  EXPECT_EQ(CallDepth, 0);
  FreeAllModels();
  const auto plain = Picture(Draw(CompilePlain("end\nend\nshow bush 3\n")));
  EXPECT_EQ(ComparePictures(plain, Picture(calls), 1e-5), "");
}

TEST_F(OptimiserTest, ValuesDumpReadsNamesThatNothingUses) {
  TModel* m = NewModel();
  m->Name = "test";
  m->Folder = "map1";
  m->SubFolder = "t3";
  ASSERT_TRUE(LoadModel("end\n.x .+. 1 2\npt point .x 0 1\nend\n", false, m, false, "", true));
  EXPECT_EQ(platform::ToUtf8(m->ValuesText), "Точки: \r\npt\t3.000 0.000 1.000\r\nЧисла: \r\n.x\t3.000\r\n");
  ExpectPacked(m);
  EXPECT_LE(m->NodeCount, 2);  // the root and InitProps: the unused names are freed
}

}  // namespace
