/*
 * Drives the model compiler through short source texts and a sample tram file, and checks four
 * things: the node graph it builds, the error text in ModelErrors, the first error's place in
 * ModelErrorPos and ModelErrorLen, and the start-up lookup tables. A text holds a header ended by
 * end, then declarations ended by end, then statements. Compile and LoadModel build a TModel whose
 * Root children are the listed expressions, then InitProps, then the statements. Statements() and
 * Kinds() reduce a block to the kinds of its statements for comparison. A test that inspects the
 * graph calls KeepPlain() before compiling so the optimiser leaves it alone, and FreeAllModels()
 * between cases drops models and cached parts.
 */
#include "models/builtins.h"
#include "models/node_procs.h"
#include "tests/models/models_test_support.h"

namespace {

// The statements of a block: its children without the listed expressions and InitProps.
std::vector<TModelNode*> Statements(const TModelNode* block, size_t from = 0) {
  std::vector<TModelNode*> out;
  // With from = 3 the loop skips a cont's condition children and yields only its body, as
  // Statements(cont, 3) does below.
  for (size_t i = from; i < block->Args.size(); ++i) {
    TModelNode* n = block->Args[i];
    // Listed expressions come before the statements in a block, so dropping these kinds leaves
    // just the statements in source order.
    if (n->Kind == nkFloatExpr || n->Kind == nkPointExpr || n->Kind == nkModelRef || n->Kind == nkInitProps) continue;
    out.push_back(n);
  }
  return out;
}

// The kinds are compared as plain ints, so a failing check prints two vectors of numbers.
std::vector<int> Kinds(const std::vector<TModelNode*>& nodes) {
  std::vector<int> k;
  for (const TModelNode* n : nodes) k.push_back(n->Kind);
  return k;
}

// The tests of the compiled graph keep the optimiser away: it leaves a model as compiled while
// ModelErrors holds text, so they keep a mark there that Errors() leaves out.
constexpr char PlainMark = '\x01';
// This replaces any earlier text, so it also clears old errors. Real errors added after it still
// make ModelErrors non-empty.
void KeepPlain() { ModelErrors = std::string(1, PlainMark); }

std::string Errors() {
  // Only a mark in the first character counts. Errors appended after the mark are returned without
  // it, so an unmarked compile with no errors still gives "".
  const bool marked = !ModelErrors.empty() && ModelErrors[0] == PlainMark;
  // The result is converted so that it can be compared with the UTF-8 literals in the tests.
  return platform::ToUtf8(marked ? ModelErrors.substr(1) : ModelErrors);
}

}  // namespace

using CompilerTest = ModelsTest;

TEST_F(CompilerTest, TheSampleTramCompilesWithoutErrors) {
  KeepPlain();
  TModel* m = NewModel();
  // ASSERT stops the test if the file does not load, because every later check reads m.
  ASSERT_TRUE(LoadModel(ProgramFolder + "\\map1\\t3\\t3.md", true, m, false, "", true));
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(m->Name, "t3");
  EXPECT_EQ(m->Folder, "map1");
  EXPECT_EQ(m->SubFolder, "t3");
  EXPECT_TRUE(m->DoubleSided);
  // The three header values are packed one per byte with the first lowest: 200 | 40<<8 | 30<<16 =
  // 1976520.
  EXPECT_EQ(m->Color, 200 | 40 << 8 | 30 << 16);
  EXPECT_DOUBLE_EQ(m->DoorWidth[1], 1.3);
  // mc, q, push, cont, then the three calls.
  const auto top = Statements(m->Root);
  EXPECT_EQ(Kinds(top), (std::vector<int>{nkMainColor, nkPrimitive, nkPushPop, nkCont, nkShow, nkShow, nkShow}));
  EXPECT_EQ(top[1]->Args.size(), 20u);
  EXPECT_EQ(top[1]->Mode, 7);
  EXPECT_EQ(Kinds(Statements(top[2])), (std::vector<int>{nkTranslate, nkPrimitive}));
  const TModelNode* cont = top[3];
  EXPECT_EQ(cont->Args[1]->Kind, nkContDir);
  // The node's Name records the keyword with all its words, and both words set codes in the one
  // node's CondSet.
  EXPECT_EQ(cont->Args[1]->Name, "contDir hd htd");
  EXPECT_TRUE(cont->Args[1]->CondSet.Has(0));
  EXPECT_TRUE(cont->Args[1]->CondSet.Has(2));
  EXPECT_FALSE(cont->Args[1]->CondSet.Has(1));
  EXPECT_EQ(cont->Args[0]->Kind, nkContPart);
  // Starting at 3 skips the cont's condition slots and leaves its body.
  EXPECT_EQ(Kinds(Statements(cont, 3)), (std::vector<int>{nkCodeColor, nkPrimitive}));
  // Search order: the type's own folder, then the map's Parts, then Parts.
  EXPECT_EQ(top[4]->Model->Folder + "\\" + top[4]->Model->SubFolder, "map1\\t3");
  EXPECT_EQ(top[5]->Model->Folder + "\\" + top[5]->Model->SubFolder, "map1\\Parts");
  EXPECT_EQ(top[6]->Model->Folder + "|" + top[6]->Model->SubFolder, "Parts|");
  // The call's name ends with the callee's Index, so this expectation follows the callee's
  // position in ModelList.
  EXPECT_EQ(top[4]->Name, "show \"wheel\" " + std::to_string(top[4]->Model->Index));
  // Every point and number of the model is listed with three decimals, separated by tab and CR LF,
  // under two section headings.
  EXPECT_EQ(platform::ToUtf8(m->ValuesText),
            "Точки: \r\n"
            "a\t0.000 0.000 0.000\r\na1\t0.000 0.000 0.000\r\nb\t0.000 0.000 0.000\r\nb1\t0.000 0.000 0.000\r\n"
            "e\t0.000 0.000 0.000\r\ne1\t0.000 0.000 0.000\r\ng\t0.000 0.000 0.000\r\ng1\t0.000 0.000 0.000\r\n"
            "up\t0.000 0.000 0.000\r\nЧисла: \r\n.dx\t0.000\r\n");
}

TEST_F(CompilerTest, ExpressionsAreListedOnceAfterTheirOperands) {
  KeepPlain();
  // Declarations: a is a point literal, b is a + a, and .x is 1 .+. light. The statements are a
  // line block over a and b, then a second line block over b and an inline point built from .x
  // three times.
  TModel* m = Compile("end\na 1 2 3\nb + a a\n.x .+. 1 light\nend\nl a b  l b point .x .x .x\n");
  EXPECT_EQ(Errors(), "");
  const ARModelNode& root = m->Root->Args;
  // a (pnt3Flt), b (+), .x (.+.) from the declarations, InitProps, then the second line's
  // "point" before both line blocks' own block.
  ASSERT_GE(root.size(), 7u);
  EXPECT_EQ(root[0]->Name, "pnt3Flt");
  EXPECT_EQ(root[1]->Name, "+");
  // An operand is a pointer to a node listed earlier, so each expression appears once and after
  // what it uses.
  EXPECT_EQ(root[1]->Args[0], root[0]);
  EXPECT_EQ(root[2]->Name, ".+.");
  // EnvironmentValues[0] is the node registered as "light" (see StartUpTables), shared rather than
  // copied.
  EXPECT_EQ(root[2]->Args[1], &EnvironmentValues[0]);
  EXPECT_EQ(root[3]->Kind, nkInitProps);
  EXPECT_EQ(root[4]->Kind, nkPrimitive);
  EXPECT_EQ(root[5]->Name, "point");
  EXPECT_EQ(root[6]->Kind, nkPrimitive);
  // The inline point is listed at the root and referenced from inside the second line block, so
  // the block holds no copy of it.
  EXPECT_EQ(root[6]->Args[1]->Args[0], root[5]);
  EXPECT_EQ(root[4]->Args[0]->Proc, VertexProc);
  EXPECT_EQ(root[4]->Args[0]->Args[0], root[0]);  // a point name shares its node
  // Exactly seven: repeated uses of a, b and .x add no further nodes.
  EXPECT_EQ(root.size(), 7u);
}

TEST_F(CompilerTest, Declarations) {
  struct Case { const char* decls; const char* errors; const char* signature; };
  const Case cases[] = {
      // A refused name is skipped alone: its value is read as the next declaration.
      {".sin 1 2 3", "Недопустимое имя: .sin\r\n", ""},
      {"mix 1 2 3 4", "Недопустимое имя: mix\r\n", ""},
      {"q 1 2 3 4", "Недопустимое имя: q\r\n", ""},
      {"a 1 2 3 a 4 5 6 7", "Повторение имени: a\r\n", ""},
      {".a 1 .a .b 2", "Повторение имени: .a\r\n", ""},
      {": 1 2 3 4", "Пустое имя.\r\n", ""},
      {".x y", "y не является вещественным числом\r\n", ""},
      {"@m nowhere", "Не удаётся найти модель nowhere!\r\n", ""},
      {":a 1 2 3 :.b 2 :@c pair .d 4", "", "pfm"},
  };
  for (const Case& c : cases) {
    FreeAllModels();
    // Clearing instead of KeepPlain lets the optimiser run. Only the errors and the signature are
    // checked here.
    ModelErrors.clear();
    TModel* m = Compile(std::string("end\n") + c.decls + "\nend\n");
    // starts_with is used because reading a skipped name's value as the next declaration can add
    // more errors after the expected one.
    EXPECT_TRUE(Errors().starts_with(c.errors)) << c.decls << "\n" << Errors();
    // An empty expectation demands no errors at all, which starts_with alone would not check.
    if (c.errors[0] == 0) { EXPECT_EQ(Errors(), ""); }
    // The signature has one letter per ':' argument in order: ":a 1 2 3" a point gives p, ":.b 2"
    // gives f, ":@c pair" gives m. The plain ".d 4" adds nothing, so the result is "pfm".
    EXPECT_EQ(m->Signature, c.signature) << c.decls;
  }
}

TEST_F(CompilerTest, ArgumentsAreCopiesAndKeepTheirMarks) {
  const std::string text = "Part end\nb 1 2 3\n.y 2\n:a b\n:.x .y\n:.z light\n:.w 5\nend\n";
  // The true flag compiles the text as a part (LoadedAsPart below). The second compile of the same
  // text, without it, is the standalone counterpart.
  TModel* part = Compile(text, true);
  EXPECT_EQ(Errors(), "");
  ASSERT_EQ(part->Args.size(), 4u);
  EXPECT_EQ(part->Args[0]->Name, "pntCopy");
  EXPECT_EQ(part->Args[1]->Name, "fltCopy");
  EXPECT_EQ(part->Args[2]->Name, "fltCopy");
  // The copy made for .z points at the shared light node, and that global node must not take the
  // argument mark.
  EXPECT_EQ(part->Args[2]->Args[0], &EnvironmentValues[0]);
  EXPECT_FALSE(EnvironmentValues[0].IsArg);
  for (TModelNode* a : part->Args) {
    EXPECT_TRUE(a->IsArg);
    EXPECT_FALSE(a->Const);  // a part's arguments come from its callers
  }
  EXPECT_TRUE(part->LoadedAsPart);
  EXPECT_FALSE(part->Standalone);
  TModel* own = Compile(text, false);
  for (TModelNode* a : own->Args) EXPECT_FALSE(a->IsArg);
  // Standalone, ":.w 5" stays a constant because no caller can replace it.
  EXPECT_TRUE(own->Args[3]->Const);  // the literal keeps its value
}

TEST_F(CompilerTest, ColourAndPropertyStatements) {
  KeepPlain();
  // The statements are eleven colour and property keywords in a row. Each keyword takes as many
  // values as it accepts, and the next word starts a new statement.
  TModel* m = Compile("end\n.x 3\nend\nlc 7 c 1 2 nc 1 2 mc .x wc -2 clc cwc wm 1 2 3 dc 2 dt .x glass 0 0 0 1 0 0 1 1 0\n");
  EXPECT_EQ(Errors(), "");
  const auto s = Statements(m->Root);
  EXPECT_EQ(Kinds(s), (std::vector<int>{nkLightColor, nkCodeColor, nkNightColor, nkMainColor, nkWindowColor,
                                        nkSelLColor, nkSelWColor, nkWindowMask, nkDoorCount, nkDoorType, nkGlass}));
  ASSERT_EQ(s[0]->Args.size(), 3u);
  // "lc 7" gives one value for three slots, and the same node fills all three.
  EXPECT_EQ(s[0]->Args[0], s[0]->Args[2]);  // the last value repeated
  EXPECT_EQ(s[1]->Args.size(), 2u);         // "c" keeps exactly its values
  // "nc 1 2" pads the missing third slot with its second value.
  EXPECT_EQ(s[2]->Args[1], s[2]->Args[2]);
  EXPECT_EQ(s[3]->Args.size(), 3u);
  EXPECT_EQ(s[5]->Name, "SelLColor");
  EXPECT_EQ(s[7]->Args.size(), 3u);
  // "dt .x" stores the value of .x, which is 3.
  EXPECT_EQ(s[9]->Args[0]->Value[0], 3);
  EXPECT_EQ(s[10]->Args.size(), 3u);
  EXPECT_EQ(s[10]->Proc, GlassProc);
}

TEST_F(CompilerTest, PrimitiveBlocks) {
  TModel* m = Compile("end\na 0 0 0\nend\nq t a c 255 a v a lc 1 a back zz\n");
  // The stray zz leaves an error, so the optimiser stays off here even without KeepPlain.
  EXPECT_EQ(Errors(), "zz имя точки само по себе!\r\n");
  const auto s = Statements(m->Root);
  // q is empty: "t" ends it; colours stay inside the triangle and points blocks.
  EXPECT_EQ(Kinds(s), (std::vector<int>{nkPrimitive, nkPrimitive, nkPrimitive, nkBack}));
  EXPECT_EQ(s[0]->Name, "GL_QUADS");
  EXPECT_TRUE(s[0]->Args.empty());
  // A colour inside a primitive block becomes a child of that block, between its vertices.
  EXPECT_EQ(Kinds(s[1]->Args), (std::vector<int>{nkVertex, nkCodeColor, nkVertex}));
  EXPECT_EQ(s[2]->Name, "GL_POINTS");
  EXPECT_EQ(s[2]->Mode, 0);
  EXPECT_EQ(Kinds(s[2]->Args), (std::vector<int>{nkVertex, nkLightColor, nkVertex}));
  // The points block's first vertex, before its lc, already uses LitVertexProc.
  EXPECT_EQ(s[2]->Args[0]->Proc, LitVertexProc);

  FreeAllModels();
  ModelErrors.clear();
  Compile("end\nend\nt 1 2 3 zz 4 5 6\n");
  // A literal point followed by a word that is neither a number nor a point name gives this error.
  EXPECT_EQ(Errors(), "zz не удаётся распознать как точку!\r\n");
}

TEST_F(CompilerTest, PushAndPop) {
  KeepPlain();
  struct Case { const char* text; const char* errors; std::vector<int> kinds; };
  const Case cases[] = {
      {"push c 1 push c 2 pop pop", "", {nkPushPop}},
      {"push c 1", "Ожидалась команда pop!\r\n", {nkPushPop}},
      {"pop c 1", "Неуместное использование pop!\r\n", {nkCodeColor}},
      {"push q 0 0 0 pop c 1", "", {nkPushPop, nkCodeColor}},  // pop ends the quad and the push
      {"push cont hd c 1 pop c 2", "", {nkPushPop, nkCodeColor}},  // pop ends the cont and the push
      {"cont hd c 1 pop c 2", "Неуместное использование pop!\r\n", {nkCont}},
  };
  for (const Case& c : cases) {
    FreeAllModels();
    KeepPlain();
    // KeepPlain after FreeAllModels resets the mark, so each case's errors stand alone.
    TModel* m = Compile(std::string("end\nend\n") + c.text);
    EXPECT_EQ(Errors(), c.errors) << c.text;
    EXPECT_EQ(Kinds(Statements(m->Root)), c.kinds) << c.text;
  }
}

TEST_F(CompilerTest, ContBlocks) {
  KeepPlain();
  // The first cont has three conditions (route codes, direction words, a comparison) and the body
  // c 1. Then comes a cont with no conditions, a hd cont and an md cont.
  TModel* m = Compile(U("end\n.x 1\nend\ncont 5 5А hd tr .x 0.5 c 1 cont c 2 cont hd c 3 cont md c 4\n"));
  EXPECT_EQ(Errors(), "");
  const auto s = Statements(m->Root);
  // A cont without conditions builds nothing: "c 2" belongs to the top level.
  EXPECT_EQ(Kinds(s), (std::vector<int>{nkCont, nkCodeColor, nkCont, nkCont}));
  const TModelNode* cont = s[0];
  ASSERT_EQ(cont->Args.size(), 4u);
  const TModelNode* num = cont->Args[0];
  EXPECT_EQ(num->Kind, nkContNum);
  // 64 and 75 are the codes ParseRouteCode gives for "5" and "5А", as RouteCodes checks.
  EXPECT_TRUE(num->CondSet.Has(64));
  EXPECT_TRUE(num->CondSet.Has(75));
  EXPECT_EQ(platform::ToUtf8(num->Name), "contNum 5 5А");
  EXPECT_EQ(cont->Args[1]->Kind, nkContDir);
  EXPECT_TRUE(cont->Args[1]->CondSet.Has(0));
  EXPECT_TRUE(cont->Args[1]->CondSet.Has(5));
  const TModelNode* flt = cont->Args[2];
  EXPECT_EQ(flt->Kind, nkContPart);
  ASSERT_EQ(flt->Args.size(), 2u);  // two comparisons of constants need no listed expression
  EXPECT_EQ(flt->Args[0]->Kind, nkCmpFlt);
  // The comparison's first operand is the ContPart node itself.
  EXPECT_EQ(flt->Args[0]->Args[0], flt);
  // The literal 0.5 of "tr .x 0.5" becomes the second comparison's right operand.
  EXPECT_EQ(flt->Args[1]->Args[1]->Value[0], 0.5f);
  EXPECT_EQ(s[2]->Args[1]->Name, "contDir hd");
  // The md cont has a ContPart node as its first child.
  EXPECT_EQ(s[3]->Args[0]->Kind, nkContPart);

  FreeAllModels();
  m = Compile("end\nend\ncont :.+. 1 2 c 1\n");  // wrong on purpose: ':' is not a condition
  // Only some error is required. Its text is not fixed here.
  EXPECT_NE(Errors(), "");
}

TEST_F(CompilerTest, ContConditionExpressionsAreListedInTheConditionList) {
  TModel* m = Compile("end\nend\ncont .+. light 1 c 1\n");
  EXPECT_EQ(Errors(), "");
  // Args[2] is the cont's ContPart slot, as in ContBlocks.
  const TModelNode* flt = Statements(m->Root)[0]->Args[2];
  ASSERT_EQ(flt->Args.size(), 2u);
  // A condition expression that is not constant is listed inside the condition's own node, ahead
  // of the comparison that uses it, rather than at the root.
  EXPECT_EQ(flt->Args[0]->Name, ".+.");
  EXPECT_EQ(flt->Args[1]->Name, "cmpFlt");
}

TEST_F(CompilerTest, RouteCodes) {
  struct Case { const char* text; bool ok; int32_t code; };
  const Case cases[] = {{"5", true, 64}, {"5А", true, 75}, {"1", true, 0}, {"9Г", true, 141}, {"50", true, 65},
                        {"5Q", false, 0}, {"55А", false, 0}, {"0", false, 0}, {"", false, 0}};
  for (const Case& c : cases) {
    // A success must overwrite the value -7. After a failure the code is not checked.
    int32_t code = -7;
    EXPECT_EQ(ParseRouteCode(U(c.text), code), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(code, c.code) << c.text; }
  }
}

TEST_F(CompilerTest, CallsAndSignatures) {
  // holder is called once with the model pair and once with single; rec is called with pair; then
  // a model that does not exist is called.
  TModel* m = Compile("end\na 0 0 0\nend\nshow holder a pair\nshow holder a single\nshow rec pair\nshow nowhere\n");
  // The errors follow statement order. The two calls refused for their signature add no statement,
  // while a model that cannot be found leaves a placeholder node.
  EXPECT_EQ(Errors(), "Неверная сигнагура у модели single! Надо 'ff', а не 'f'!\r\n"
                      "Рекурсивная сигнатура у модели pair: 'm(r)'!\r\n"
                      "Не удаётся найти модель nowhere!\r\n");
  TModel* holder = FindModelInstance("holder", "", "Parts", true, {}, true);
  ASSERT_NE(holder, nullptr);
  // holder takes a point and then a model that itself takes two floats.
  EXPECT_EQ(ModelSignature(holder), "pm(ff)");
  const auto s = Statements(m->Root);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]->Model, holder);
  EXPECT_EQ(s[0]->Args.size(), 2u);
  EXPECT_FALSE(s[0]->HasArgs);
  EXPECT_EQ(s[1]->Name, "MODEL NOT FOUND");
  // holder calls through its model argument: the call hangs under the model name's node.
  const TModelNode* ref = holder->Args[1];
  // Inside holder, the call through its model argument sits under the argument's node, so it has
  // no model of its own until the argument is bound.
  ASSERT_EQ(ref->Kind, nkModelRef);
  ASSERT_EQ(ref->Args.size(), 1u);
  EXPECT_EQ(ref->Args[0]->Kind, nkShow);
  EXPECT_EQ(ref->Args[0]->Name, "MODEL NOT FOUND");
  EXPECT_EQ(ref->Args[0]->Args.size(), 2u);
}

TEST_F(CompilerTest, DoorAndWindowCalls) {
  // The statements are a d call and a dd call on a and b, a w call on four points, a w call on two
  // points, and c 1.
  TModel* m = Compile("end\na 0 0 0\nb 1 0 0\nend\nd a b dd a b w a b a b w a b c 1\n");
  EXPECT_EQ(Errors(), "Не удаётся найти модель w2!\r\n");
  const auto s = Statements(m->Root);
  ASSERT_EQ(Kinds(s), (std::vector<int>{nkShow, nkShow, nkShow, nkShow, nkCodeColor}));
  // d: two points, the two door slots and two leaf models.
  ASSERT_EQ(s[0]->Args.size(), 6u);
  // The door keywords insert two fixed slots after the points, so a part can read property slots 0
  // and 1.
  EXPECT_EQ(s[0]->Args[2], &PropertySlots[0]);
  EXPECT_EQ(s[0]->Args[3], &PropertySlots[1]);
  EXPECT_EQ(s[0]->Args[4]->Model->Name, "draww");
  EXPECT_TRUE(s[0]->HasArgs);
  // dd takes no leaf models: they are dropped.
  EXPECT_EQ(s[1]->Args.size(), 4u);
  // w with four points calls w4 with the window slots 2 .. 7.
  ASSERT_EQ(s[2]->Model->Name, "w4");
  ASSERT_EQ(s[2]->Args.size(), 10u);
  EXPECT_EQ(s[2]->Args[4], &PropertySlots[2]);
  EXPECT_EQ(s[2]->Args[9], &PropertySlots[7]);
  // "w a b" looks for w2, which cannot be found, and still leaves a placeholder call.
  EXPECT_EQ(s[3]->Name, "MODEL NOT FOUND");
}

TEST_F(CompilerTest, WindowCallHandsAModelOnlyWhatItTakes) {
  KeepPlain();
  // w4 takes ten values: the four points and the window slots 2 .. 7.
  TModel* m = Compile("end\nend\nw 0 0 0 1 0 0 1 1 0 0 1 0\n");
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Statements(m->Root)[0]->Model->Name, "w4");
  FreeAllModels();
  KeepPlain();
  // An explicit show of the model d passes its values as written, with no slots inserted, and
  // draww is a model value there.
  m = Compile("end\nend\nshow d 0 0 0 1 0 0 0 0 draww draww\n");  // fixed slots only for door keywords
  EXPECT_EQ(Errors(), "");
  FreeAllModels();
  KeepPlain();
  m = Compile("end\nend\nw 0 0 0\n");  // w1 takes two values of the call's three: the point and slot 2
  EXPECT_EQ(Errors(), "");
  const TModelNode* call = Statements(m->Root)[0];
  ASSERT_NE(call->Model, nullptr);
  EXPECT_EQ(call->Model->Name, "w1");
  ASSERT_EQ(call->Args.size(), 2u);
  // The call is cut down to what the model takes: the point, then slot 2, which comes first among
  // the window slots.
  EXPECT_EQ(call->Args[1], &PropertySlots[2]);
}

TEST_F(CompilerTest, TransformsTakeTheirSignatures) {
  TModel* m = Compile("end\na 1 2 3\nend\ntranslate a scale 1 1 1 rotate 90 0 0 1 transform a a a a translate q\n");
  // The failed translate adds no node, so only four statements remain.
  EXPECT_EQ(Errors(), "q не является вещественным числом\r\n");
  const auto s = Statements(m->Root);
  EXPECT_EQ(Kinds(s), (std::vector<int>{nkTranslate, nkScale, nkRotate, nkTransform}));
  // rotate keeps its angle as written: 90.
  EXPECT_EQ(s[2]->Args[0]->Value[0], 90);
  EXPECT_EQ(s[3]->Args.size(), 4u);
}

TEST_F(CompilerTest, ErrorPositionsAreByteOffsetsOfTheFirstError) {
  Compile("end\r\nend\r\nfoo  bar\r\n");
  // The text "end\r\nend\r\n" is 5 + 5 bytes, so foo starts at offset 10. Its length is 3.
  EXPECT_EQ(ModelErrorPos, 10);  // CR LF counts two
  EXPECT_EQ(ModelErrorLen, 3);
  EXPECT_EQ(Errors(), "foo имя точки само по себе!\r\nbar имя точки само по себе!\r\n");
  // A compilation with a prefix leaves the first position alone.
  TModel* nested = NewModel();
  // This loads from a text rather than a file, with the prefix "inner " put before each of its
  // error lines.
  ASSERT_TRUE(LoadModel("end\nend\nzzz", false, nested, true, "inner ", false));
  // The position keeps the first error of the outer text, because a prefixed compile does not
  // overwrite it.
  EXPECT_EQ(ModelErrorPos, 10);
  EXPECT_EQ(Errors(), "foo имя точки само по себе!\r\nbar имя точки само по себе!\r\ninner zzz имя точки само по себе!\r\n");
  // Errors in a part loaded on demand carry its name.
  ModelErrors.clear();
  Compile("end\nend\nshow broken\n");
  // The part's errors are prefixed with its name, broken.
  EXPECT_EQ(Errors(), "broken zz не удаётся распознать как точку!\r\n");
  // "end\nend\n" is 8 bytes and "show " 5 more, so broken starts at 13.
  EXPECT_EQ(ModelErrorPos, 13);  // the outer text's token: the name of the part
}

TEST_F(CompilerTest, ValuesDump) {
  // The third argument asks for ValuesText.
  TModel* m = Compile("end\nend\n", false, true);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(platform::ToUtf8(m->ValuesText), "Точки: \r\nЧисла: \r\n");
  // Numbers are sorted by name and the argument .c is included. The model declaration @m is not
  // listed.
  m = Compile("end\n.b 2\n.a -0.25\n:.c 1.5\n@m pair\nend\n", false, true);
  EXPECT_EQ(platform::ToUtf8(m->ValuesText), "Точки: \r\nЧисла: \r\n.a\t-0.250\r\n.b\t2.000\r\n.c\t1.500\r\n");
  m = Compile("Part end\n:.c 1.5\nend\n", true, true);
  // In a part, an argument's value is shown after the word arg.
  EXPECT_EQ(platform::ToUtf8(m->ValuesText), "Точки: \r\nЧисла: \r\n.c\targ 1.500\r\n");
}

TEST_F(CompilerTest, OpenFailure) {
  TModel* m = NewModel();
  // A failed open returns false and records the path with no trailing CR LF.
  EXPECT_FALSE(LoadModel(ProgramFolder + "\\map1\\t3\\none.md", true, m, false, "", false));
  EXPECT_EQ(Errors(), "Ошибка открытия файла: " + platform::ToUtf8(ProgramFolder) + "\\map1\\t3\\none.md");
  ModelErrors.clear();
  // With a prefix, a failed open records nothing.
  EXPECT_FALSE(LoadModel(ProgramFolder + "\\map1\\t3\\none.md", true, m, false, "x ", false));
  EXPECT_EQ(Errors(), "");
}

TEST_F(CompilerTest, DeepNestingFailsInsteadOfOverflowingTheStack) {
  std::string text = "end\n.x";
  // Five thousand nested abs calls must end in an error rather than in a crash from deep
  // recursion.
  for (int i = 0; i < 5000; ++i) text += " abs";
  text += " 1\nend\n";
  Compile(text);
  EXPECT_NE(Errors(), "");
}

TEST_F(CompilerTest, DeeplyNestedBlocksFailAtTheLimitAndTheRestIsSkipped) {
  // depth counts repetitions of open, and blocks counts how many nested blocks one repetition
  // opens, so the nesting reached is depth × blocks.
  struct Case { int depth; std::string open; int blocks; bool fails; };  // blocks opened per `open`
  // Depth 64 passes and 65 fails, with one or two blocks per repetition, so 64 nested blocks is
  // the limit.
  const Case cases[] = {
      {64, "push\n", 1, false},
      {65, "push\n", 1, true},
      {24000, "push\n", 1, true},
      {32, "push\ncont 1\n", 2, false},
      {12000, "push\ncont light\n", 2, true},
  };
  const std::string header = "end\nend\n";
  for (const Case& k : cases) {
    std::string body;
    for (int i = 0; i < k.depth; ++i) body += k.open;
    body += "c 255\n";
    for (int i = 0; i < k.depth; ++i) body += "pop\n";
    ModelErrors.clear();
    ModelErrorPos = -1;
    // The trailing show is reported only when the compiler reached it, which proves the rest of
    // the text after the failing block was skipped.
    Compile(header + body + "show nowhere\n");  // an error after the blocks: reported only when they were read
    if (k.fails) {
      EXPECT_EQ(Errors(), "Превышение допустимой глубины вложенности блоков!\r\n") << k.depth << " " << k.open;
      // At the keyword of the first block too many.
      EXPECT_EQ(ModelErrorPos, static_cast<int32_t>(header.size() + 64 / k.blocks * k.open.size())) << k.depth;
    } else {
      EXPECT_EQ(Errors(), "Не удаётся найти модель nowhere!\r\n") << k.depth << " " << k.open;
      ModelErrors.clear();
      // The same body without the failing call gives no errors, so the optimiser runs on it.
      Compile(header + body);  // and without errors the optimiser takes it
      EXPECT_EQ(Errors(), "") << k.depth << " " << k.open;
    }
  }
}

TEST_F(CompilerTest, StartUpTables) {
  // Cos is 0 at entry 64 and sin is −1 at entry 192, so a quarter turn spans 64 entries.
  EXPECT_NEAR(CosTable[0], 1, 1e-7);
  EXPECT_NEAR(CosTable[64], 0, 1e-7);
  EXPECT_NEAR(SinTable[64], 1, 1e-7);
  EXPECT_NEAR(SinTable[192], -1, 1e-7);
  const char* env[] = {"light", "passdoorstate", "driverdoorstate", "digit1", "digit2", "time",
                       "speed", "controlpos", "metersperpixel", "night", "tripdistance", "random"};
  for (int i = 0; i < EnvironmentValueCount; ++i) {
    TModelNode* const* n = EnvironmentNames.Find(env[i]);
    ASSERT_NE(n, nullptr) << env[i];
    EXPECT_EQ(*n, &EnvironmentValues[i]);
    // The environment values take indices −1 down to −12 in the order of env.
    EXPECT_EQ((*n)->Index, -1 - i);
    EXPECT_EQ((*n)->Kind, nkFloatConst);
    EXPECT_FALSE((*n)->Const);
  }
  // The property slots continue below the environment values, from −13 on.
  for (int i = 0; i < PropertySlotCount; ++i) EXPECT_EQ(PropertySlots[i].Index, -13 - i);
  // The keyword tables map a word to a one-character code string, and these checks pin three
  // entries and the absence of end.
  EXPECT_EQ(StatementKeywords.Get("show"), std::string(1, '\x39'));
  EXPECT_EQ(ContWords.Get("mr"), std::string(1, '\x07'));
  EXPECT_EQ(Characteristics.Get("CPositions"), std::string(1, '\x20'));
  EXPECT_FALSE(Characteristics.Has("end"));
}
