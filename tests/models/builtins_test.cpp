/*
 * Checks the model language's built-in point and number functions. It builds constant argument
 * nodes, finds each function by name in the point or number table, and calls its Proc directly on
 * an expression node. A language point (x, y, z) is stored in Value as (x, z, y), so arguments are
 * laid out that way and results are read back the same way. The tests cover how the tables are
 * registered, results for ordinary inputs, and results for NaN, infinite and degenerate inputs.
 */
#include <cmath>
#include <limits>

#include "models/builtins.h"
#include "tests/models/models_test_support.h"

namespace {

// One operand: a point, or a number that uses X alone.
struct TOperand { bool IsPoint; float X, Y, Z; };  // a number uses X
TOperand N(float v) { return {false, v, 0, 0}; }
TOperand Pt(float x, float y, float z) { return {true, x, y, z}; }

// Runs a built-in by name on operands given in the language's coordinates.
TModelNode RunBuiltin(const std::string& name, std::vector<TOperand> operands, std::vector<TModelNode>& store) {
  // The caller owns the store, so the argument nodes outlive the returned node, whose Args point
  // into it. Clearing it drops the previous call's operands.
  store.clear();
  store.reserve(operands.size());
  for (const TOperand& o : operands) {
    TModelNode n;
    n.Kind = o.IsPoint ? nkPointConst : nkFloatConst;
    n.Value[0] = o.X;
    n.Value[1] = o.IsPoint ? o.Z : 0;  // stored (x, z, y)
    n.Value[2] = o.IsPoint ? o.Y : 0;
    store.push_back(n);
  }
  TModelNode node;
  const TPointFunctionInfo* const* p = PointFunctions.Find(name);
  const TFloatFunctionInfo* const* f = FloatFunctions.Find(name);
  // A name found in the point table is run as a point function. Otherwise the number table's entry
  // is used.
  const TPointFunctionInfo* info = p ? *p : *f;
  // The signature has one character per operand.
  EXPECT_EQ(std::string(info->Signature).size(), operands.size()) << name;
  node.Kind = p ? nkPointExpr : nkFloatExpr;
  for (TModelNode& s : store) node.Args.push_back(&s);
  // Proc writes its result into node.Value.
  info->Proc(&node);
  return node;
}

}  // namespace

// Each table entry, looked up by its own name, gives back that same entry. "sin" is a number
// function only, so it is absent from the point table.
TEST(Builtins, TablesAreRegisteredInOrder) {
  EXPECT_EQ(PointFunctionTable[0].Name, std::string("mix"));
  EXPECT_EQ(FloatFunctionTable[23].Name, std::string("*"));
  for (const auto& f : PointFunctionTable) EXPECT_EQ(*PointFunctions.Find(f.Name), &f);
  for (const auto& f : FloatFunctionTable) EXPECT_EQ(*FloatFunctions.Find(f.Name), &f);
  EXPECT_EQ(PointFunctions.Find("sin"), nullptr);
}

TEST(Builtins, PointFunctions) {
  struct Case { const char* name; std::vector<TOperand> in; float x, y, z; };
  // mix weights and sums: 2·(1, 2, 3) − 1·(1, 0, 0) = (1, 4, 6). When move's start and target
  // coincide, the point is unchanged. Collinear points give corner and perp a zero result.
  // Normalizing the zero vector gives zero.
  const Case cases[] = {
      {"point", {N(1), N(2), N(3)}, 1, 2, 3},
      {"mix", {Pt(1, 2, 3), N(2), Pt(1, 0, 0), N(-1)}, 1, 4, 6},
      {"move", {Pt(1, 1, 1), Pt(1, 1, 1), N(3), Pt(5, 5, 5), N(0)}, 1, 1, 1},
      {"move", {Pt(0, 0, 0), Pt(2, 0, 0), N(3), Pt(0, 0, 4), N(1)}, 3, 0, 1},
      {"corner", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), N(1)}, 1, 1, 0},
      {"corner", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(2, 0, 0), N(1)}, 0, 0, 0},
      {"findperp", {Pt(0, 0, 0), Pt(1, 1, 0)}, 0, 0, -1},
      {"findperp", {Pt(0, 0, 0), Pt(0, 1, 0)}, 0, 0, 1},
      {"perp", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}, 0, 0, 1},
      {"perp", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(2, 0, 0)}, 0, 0, 0},
      {"normalize", {Pt(3, 0, 4)}, 0.6f, 0, 0.8f},
      {"normalize", {Pt(0, 0, 0)}, 0, 0, 0},
      {"crosslt", {Pt(0, 0, -1), Pt(0, 0, 1), Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}, 0, 0, 0},
      {"crosslt", {Pt(1, 1, 5), Pt(2, 2, 5), Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}, 1, 1, 5},
      {"+", {Pt(1, 2, 3), Pt(1, 1, 1)}, 2, 3, 4},
      {"-", {Pt(1, 2, 3), Pt(1, 1, 1)}, 0, 1, 2},
      {".*", {N(2), Pt(1, 2, 3)}, 2, 4, 6},
      {"*.", {Pt(1, 2, 3), N(3)}, 3, 6, 9},
  };
  std::vector<TModelNode> store;
  for (const Case& c : cases) {
    const TModelNode r = RunBuiltin(c.name, c.in, store);
    EXPECT_NEAR(r.Value[0], c.x, 1e-5) << c.name;
    // Result y is read from Value[2] and z from Value[1].
    EXPECT_NEAR(r.Value[2], c.y, 1e-5) << c.name;  // language y is stored third
    EXPECT_NEAR(r.Value[1], c.z, 1e-5) << c.name;
  }
}

TEST(Builtins, NumberFunctions) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case { const char* name; std::vector<TOperand> in; float out; };
  // .mix is 1·2 + 3·4 = 14. Number * on two points is the dot product 4 + 10 + 18 = 32. Angles
  // come out from -180 down to -360: a quarter turn gives -270, and the same direction or a side
  // of no length gives -360. round takes halves to the even neighbour. trunc goes toward minus
  // infinity (-1.5 gives -2), and frac is x minus that, so -0.25 gives 0.75. casesign picks its
  // second, third or fourth argument for a positive, zero or negative first argument.
  const Case cases[] = {
      {"getx", {Pt(1, 2, 3)}, 1}, {"gety", {Pt(1, 2, 3)}, 2}, {"getz", {Pt(1, 2, 3)}, 3},
      {".mix", {N(1), N(2), N(3), N(4)}, 14},
      {"length", {Pt(1, 1, 1), Pt(4, 5, 1)}, 5},
      {":", {N(1), N(4)}, 0.25f}, {":", {N(1), N(0)}, inf},
      {".sin", {N(90)}, 1}, {".cos", {N(180)}, -1},
      {"sin", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(1, 1, 0)}, std::sqrt(0.5f)},
      {"cos", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 0, 2)}, 0},
      {"angle", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}, -270},
      {"angle", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(-1, 0, 0)}, -180},
      {"angle", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(1, 1, 0)}, -315},
      {"angle", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(-1, 1, 0)}, -225},
      {"angle", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(2, 0, 0)}, -360},
      {"angle", {Pt(0, 0, 0), Pt(0, 0, 0), Pt(2, 0, 0)}, -360},
      {"abs", {N(-2)}, 2},
      {"round", {N(2.5f)}, 2}, {"round", {N(3.5f)}, 4}, {"round", {N(-2.5f)}, -2}, {"round", {N(-1.5f)}, -2},
      {"trunc", {N(-1.5f)}, -2}, {"trunc", {N(1.5f)}, 1}, {"trunc", {N(-2)}, -2},
      {"frac", {N(-0.25f)}, 0.75f}, {"frac", {N(1.25f)}, 0.25f},
      {"sqrt", {N(9)}, 3},
      {"sign", {N(5)}, 1}, {"sign", {N(0)}, 0}, {"sign", {N(-3)}, -1},
      {"casesign", {N(0), N(1), N(2), N(3)}, 2}, {"casesign", {N(1), N(1), N(2), N(3)}, 1},
      {"casesign", {N(-1), N(1), N(2), N(3)}, 3},
      {"max", {N(1), N(2)}, 2}, {"min", {N(1), N(2)}, 1},
      {".+.", {N(1), N(2)}, 3}, {".-.", {N(1), N(2)}, -1}, {".*.", {N(3), N(2)}, 6},
      {"*", {Pt(1, 2, 3), Pt(4, 5, 6)}, 32},
  };
  std::vector<TModelNode> store;
  for (const Case& c : cases) {
    const TModelNode r = RunBuiltin(c.name, c.in, store);
    // An infinite result is compared exactly, since EXPECT_NEAR cannot measure a distance to
    // infinity.
    if (std::isinf(c.out)) EXPECT_EQ(r.Value[0], c.out) << c.name;
    else EXPECT_NEAR(r.Value[0], c.out, 2e-4) << c.name << " " << r.Value[0];
  }
}

// round and trunc give 0 for NaN and a huge value for infinity. A value of 1e30 is returned
// unchanged. sign of NaN is -1. sqrt of a negative number, an angle with a NaN point, and a cos
// with a side of no length each give NaN.
TEST(Builtins, NonFiniteInputsGiveDefinedResults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<TModelNode> store;
  EXPECT_EQ(RunBuiltin("round", {N(nan)}, store).Value[0], 0);
  EXPECT_EQ(RunBuiltin("trunc", {N(nan)}, store).Value[0], 0);
  EXPECT_GT(RunBuiltin("round", {N(inf)}, store).Value[0], 1e18f);
  EXPECT_LT(RunBuiltin("trunc", {N(-inf)}, store).Value[0], -1e18f);
  EXPECT_EQ(RunBuiltin("round", {N(1e30f)}, store).Value[0], 1e30f);  // large values are already whole
  EXPECT_EQ(RunBuiltin("sign", {N(nan)}, store).Value[0], -1);
  EXPECT_TRUE(std::isnan(RunBuiltin("sqrt", {N(-1)}, store).Value[0]));
  EXPECT_TRUE(std::isnan(RunBuiltin("angle", {Pt(0, 0, 0), Pt(nan, 0, 0), Pt(1, 0, 0)}, store).Value[0]));
  EXPECT_TRUE(std::isnan(RunBuiltin("cos", {Pt(0, 0, 0), Pt(0, 0, 0), Pt(1, 0, 0)}, store).Value[0]));
}
