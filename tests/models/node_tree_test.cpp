/*
 * Checks the model node helpers by building nodes and models by hand, without the compiler: node
 * allocation and its growth, the text shown for a node's value, deep copying of a model, the
 * route-code set, float formatting and colour-code rounding. CopyModel and NewNode allocate, so
 * each test that uses them frees its models with ClearModel or DisposeModel before it ends.
 */
#include <cmath>
#include <cstdio>
#include <limits>

#include "models/builtins.h"
#include "models/model.h"
#include "models/node_procs.h"
#include "tests/models/models_test_support.h"

// The expected sizes follow the growth rule new = old + old / 2 + 3: 0 -> 3, 3 -> 7, 7 -> 13, 13
// -> 22. The array is grown only when NodeCount reaches its size, so sizes[2] is still 3 while
// sizes[3] is 7.
TEST(NewNode, GrowsTheArrayByHalfPlusThree) {
  TModel m;
  std::vector<size_t> sizes;
  for (int i = 0; i < 14; ++i) {
    TModelNode* n = NewNode(m);
    EXPECT_EQ(n->Index, i);
    EXPECT_EQ(n->Name, "NP");
    EXPECT_EQ(n->Kind, nkFresh);
    sizes.push_back(m.Nodes.size());
  }
  EXPECT_EQ(sizes[0], 3u);
  EXPECT_EQ(sizes[2], 3u);
  EXPECT_EQ(sizes[3], 7u);
  EXPECT_EQ(sizes[7], 13u);
  EXPECT_EQ(sizes[13], 22u);
  EXPECT_EQ(m.NodeCount, 14);
  ClearModel(m);
}

TEST(NodeValueText, NumbersPointsArgumentsAndModels) {
  TModelNode n;
  n.Kind = nkFloatConst;
  n.Value[0] = 1.5f;
  EXPECT_EQ(NodeValueText(n), "1.500");
  n.Value[0] = -0.25f;
  EXPECT_EQ(NodeValueText(n), "-0.250");
  n.IsArg = true;
  n.Value[0] = 0.5f;
  EXPECT_EQ(NodeValueText(n), "arg 0.500");
  TModelNode p;
  p.Kind = nkPointExpr;
  p.Args = {&n, &n, &n};
  n.IsArg = false;
  TModelNode x = n, y = n, z = n;
  x.Value[0] = 1; y.Value[0] = 2; z.Value[0] = 3;
  p.Args = {&x, &y, &z};
  // Calling the point procedure directly fills p.Value from its three argument nodes, so the text
  // below shows x, y and z.
  PointFunctionTable[7].Proc(&p);  // "point"
  EXPECT_EQ(NodeValueText(p), "1.000 2.000 3.000");
  TModel model;
  model.Name = "wheel";
  TModelNode ref;
  ref.Kind = nkModelRef;
  ref.Model = &model;
  EXPECT_EQ(NodeValueText(ref), "wheel");
  TModelNode other;
  other.Kind = nkShow;
  EXPECT_EQ(NodeValueText(other), "");
}

// The copy gets fresh nodes of its own, keeps its own Index, clears Running and Resolved, and
// keeps pointers into PropertySlots unchanged because those nodes are shared.
TEST(CopyModel, TheCopySharesOnlyStaticNodes) {
  TModel* src = new TModel;
  src->Name = "src";
  TModelNode* root = NewNode(*src);
  root->Kind = nkRunChilds;
  TModelNode* arg = NewNode(*src);
  arg->Kind = nkFloatConst;
  arg->IsArg = true;
  arg->Value[0] = 7;
  TModelNode* call = NewNode(*src);
  call->Kind = nkShow;
  call->Resolved = true;
  root->Args = {arg, call, &PropertySlots[0]};
  src->Root = root;
  src->Args = {arg};
  src->Running = true;

  TModel* dst = new TModel;
  dst->Index = 5;
  CopyModel(*src, *dst);
  EXPECT_EQ(dst->Index, 5);
  EXPECT_FALSE(dst->Running);
  EXPECT_EQ(dst->Name, "src");
  ASSERT_EQ(dst->NodeCount, 3);
  EXPECT_NE(dst->Root, src->Root);
  EXPECT_EQ(dst->Root, dst->Nodes[0]);
  EXPECT_EQ(dst->Root->Args[0], dst->Nodes[1]);
  EXPECT_EQ(dst->Root->Args[1], dst->Nodes[2]);
  EXPECT_EQ(dst->Root->Args[2], &PropertySlots[0]);
  EXPECT_FALSE(dst->Nodes[2]->Resolved);  // the copy resolves its calls anew
  EXPECT_TRUE(src->Nodes[2]->Resolved);
  EXPECT_EQ(dst->Args[0], dst->Nodes[1]);
  // The source is disposed before the copy's argument is read, which shows that the argument node
  // belongs to the copy.
  DisposeModel(src);
  EXPECT_EQ(dst->Args[0]->Value[0], 7);
  // An empty argument list counts as all-constant.
  EXPECT_TRUE(AllArgsConst({}));
  DisposeModel(dst);
}

// Only codes 0..255 can be stored: Set ignores -1 and 256, and Has answers false for any code
// outside that range.
TEST(CondSet, RouteCodesOutsideTheSetAreNeverIndexed) {
  TCondSet set;
  EXPECT_TRUE(set.Empty());
  set.Set(64);
  set.Set(255);
  set.Set(-1);   // a speed-sign tram's route digit
  set.Set(256);
  EXPECT_TRUE(set.Has(64));
  EXPECT_TRUE(set.Has(255));
  EXPECT_FALSE(set.Has(-1));
  EXPECT_FALSE(set.Has(-16));
  EXPECT_FALSE(set.Has(256));
  EXPECT_FALSE(set.Empty());
}

TEST(FormatValue, PrintsAsPrintfDoes) {
  std::vector<float> values = {0, -0.0f, 1.5f, -0.25f, 0.0625f, 0.1875f, -0.0004f, 2.5e-4f, 999.9995f, 1e14f, 3e20f,
                               -7.2f, 1.25f, 0.03f};
  // A fixed linear congruential seed gives the same 2000 extra values on every run, spread over
  // both signs and several magnitudes.
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 134775813 + 1;
    values.push_back(static_cast<float>(static_cast<int32_t>(seed)) / 65536.0f / static_cast<float>(1 + i % 7));
  }
  for (float v : values) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    EXPECT_EQ(FormatValue(v), buf) << v;
  }
  EXPECT_EQ(FormatValue(std::numeric_limits<float>::infinity()), "inf");
}

TEST(ColourCode, NonFiniteCodesAreUnknown) {
  // The expected values fit round-half-to-even (2.5 -> 2, 255.5 -> 256). Large finite values
  // saturate at INT32_MAX, while NaN and -inf give UnknownColourCode.
  EXPECT_EQ(ColourCode(-2.4f), -2);
  EXPECT_EQ(ColourCode(2.5f), 2);
  EXPECT_EQ(ColourCode(255.5f), 256);
  EXPECT_EQ(ColourCode(1e20f), INT32_MAX);
  EXPECT_EQ(ColourCode(std::numeric_limits<float>::quiet_NaN()), UnknownColourCode);
  EXPECT_EQ(ColourCode(-std::numeric_limits<float>::infinity()), UnknownColourCode);
  EXPECT_LT(UnknownColourCode, -36);  // below every special code
}
