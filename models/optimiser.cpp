/*
 * Rewrites a compiled model's node tree at load time so that less is left to do while drawing.
 * OptimiseModel seeds the shared property slots, then TOptimiser::OptimiseBlock walks the
 * statement lists. It evaluates constant expressions, hands model references to their users, drops
 * condition blocks that can never run, turns vertex lists into fixed primitives, and resolves
 * calls, inlining small ones, while PropertySlots records which door and window properties are
 * known at each place. FoldTransforms then pushes constant transforms into the constant points
 * drawn after them, and RemoveUnusedNodes deletes every node no longer reachable and renumbers the
 * rest. The Running and Visiting flags of models guard the recursive walks against models that
 * call themselves.
 */
#include "models/optimiser.h"

#include <cmath>
#include <vector>

#include "models/compiler.h"
#include "models/library.h"
#include "models/node_procs.h"

// Switch for inlining small called models in OptimiseCall; when false, every resolved call stays a
// call.
bool InlineModels = true;

namespace {

constexpr int InlineLimit = 100;  // callees of fewer counted nodes are inlined

// ---- the property slots at load time ----

struct TSlotState {
  // One slot's flags and first value, saved before an optimisation run and put back after it when
  // saveProps is set.
  bool Const, IsArg;
  float Value;
};

// Only Value[0] of the slot is written; known says whether that value holds at this point of the
// walk.
void SetSlot(int i, bool known, float value) {
  PropertySlots[i].Const = known;
  PropertySlots[i].Value[0] = value;
}

// Bit i of mask stands for slot i: 0b1100 makes slots 2 and 3 unknown, leaving their old values in
// place.
void ForgetSlots(uint32_t mask) {
  for (int i = 0; i < PropertySlotCount; ++i)
    if (mask >> i & 1) PropertySlots[i].Const = false;
}

// Window-mask operand i maps to slot i + 4, so operand 0 goes to slot 4, and operand 7 and every
// later one share slot 11.
int MaskSlot(size_t i) { return i + 4 < PropertySlotCount ? static_cast<int>(i + 4) : PropertySlotCount - 1; }

bool FirstOperandConst(const TModelNode* node) { return !node->Args.empty() && node->Args[0]->Const; }

// The effect of a property statement on the slots, as far as it is known now.
void EvalPropNode(const TModelNode* node) {
  switch (node->Kind) {
    case nkDoorType: case nkDoorCount: {
      // Slot 0 follows the door type and slot 1 the door count; a statement without an operand
      // leaves both as they were.
      const int slot = node->Kind == nkDoorType ? 0 : 1;
      if (node->Args.empty()) return;
      SetSlot(slot, node->Args[0]->Const, node->Args[0]->Value[0]);
      break;
    }
    case nkWindowMask:
      for (size_t i = 0; i < node->Args.size(); ++i) SetSlot(MaskSlot(i), node->Args[i]->Const, node->Args[i]->Value[0]);
      break;
    case nkWindowColor: {
      // An unknown code could fall into any case below, so both window-colour slots become
      // unknown.
      if (!FirstOperandConst(node)) {
        ForgetSlots(0b1100);
        return;
      }
      const int32_t c = ColourCode(node->Args[0]->Value[0]);
      // Codes -8..-5 set slot 3 only; -4..-1 set slot 2 to the code and clear slot 3; an ordinary
      // code such as 7 sets slot 2 to -1 and slot 3 to 0. Any other code, UnknownColourCode
      // included, changes nothing.
      if (c >= -8 && c <= -5) {
        SetSlot(3, true, static_cast<float>(c));
      } else if (c >= -4 && c <= -1) {
        SetSlot(2, true, static_cast<float>(c));
        SetSlot(3, true, 0);
      } else if (c >= 0 && c <= 255) {
        SetSlot(2, true, -1);
        SetSlot(3, true, 0);
      }
      break;
    }
    default: break;
  }
}

// The slots that a subtree may change.
uint32_t UsedPropsMask(const TModelNode* node) {
  // The result is a bitmask over the slots, as ForgetSlots reads it, OR-ed over container children
  // and followed into called models.
  switch (node->Kind) {
    case nkDoorType: return 1;
    case nkDoorCount: return 2;
    case nkWindowColor:
      // Only a known code below -4 limits the change to slot 3; this also covers codes below -8,
      // which EvalPropNode ignores, so the mask may name more than is changed.
      return FirstOperandConst(node) && ColourCode(node->Args[0]->Value[0]) < -4 ? 0b1000 : 0b1100;
    case nkWindowMask: {
      uint32_t mask = 0;
      for (size_t i = 0; i < node->Args.size(); ++i) mask |= 1u << MaskSlot(i);
      return mask;
    }
    case nkShow: {
      TModel* callee = node->Model;
      if (!callee) return 0;
      // OptimiseModel also sets Running on the model it is optimising, so a call back into a model
      // still being optimised gets all twelve bits too.
      if (callee->Running) return 0xFFF;  // recursion: anything may change
      callee->Running = true;
      const uint32_t mask = callee->Root ? UsedPropsMask(callee->Root) : 0;
      callee->Running = false;
      return mask;
    }
    default:
      if (!IsContainerKind(node->Kind)) return 0;
      uint32_t mask = 0;
      for (const TModelNode* child : node->Args) mask |= UsedPropsMask(child);
      return mask;
  }
}

// Replays the slot effects of a subtree that is already optimised.
void EvalStaticProps(const TModelNode* node) {
  // Serves calls resolved earlier, whose bodies OptimiseBlock does not walk again, so their
  // property statements are applied to the slots once more.
  switch (node->Kind) {
    case nkRunChilds: case nkReturnColor: case nkPushPop:
      for (const TModelNode* child : node->Args) EvalStaticProps(child);
      break;
    // A cont may or may not run, so the slots it could change are forgotten instead of replayed.
    case nkCont: ForgetSlots(UsedPropsMask(node)); break;
    case nkWindowColor: case nkDoorCount: case nkDoorType: case nkWindowMask: EvalPropNode(node); break;
    case nkShow: {
      TModel* callee = node->Model;
      // Visiting stops re-entry into a callee already being replayed further up; its effects are
      // then not replayed a second time.
      if (!callee || callee->Visiting || !callee->Root) return;
      callee->Visiting = true;
      EvalStaticProps(callee->Root);
      callee->Visiting = false;
      break;
    }
    default: break;
  }
}

// ---- counting and searching subtrees ----

// Counted nodes, stopping early once the limit is reached.
int CountNodes(const TModelNode* node, int limit) {
  // The result is min(subtree size, limit) for limit ≥ 1, because each child gets only the
  // remaining budget. A 150-node callee with limit 100 gives 100, and a 99-node one gives 99. Only
  // the children of container kinds are counted.
  int count = 1;
  if (IsContainerKind(node->Kind))
    for (const TModelNode* child : node->Args) {
      if (count >= limit) break;
      count += CountNodes(child, limit - count);
    }
  return count;
}

// Relies on the transform kinds and nkShow being numbered as one consecutive range.
bool IsTransformOrCall(uint8_t kind) { return kind >= nkTranslate && kind <= nkShow; }

// A subtree holding transforms or calls (which may hold transforms themselves).
bool HasTransforms(const TModelNode* node) {
  if (IsTransformOrCall(node->Kind)) return true;
  if (IsContainerKind(node->Kind))
    for (const TModelNode* child : node->Args)
      if (HasTransforms(child)) return true;
  return false;
}

// Children other than vertices, such as a trailing statement, do not count. Each vertex is
// expected to carry its point as first operand.
bool AllVertexArgsConst(const TModelNode* block) {
  for (const TModelNode* child : block->Args)
    if (child->Kind == nkVertex && !child->Args[0]->Const) return false;
  return true;
}

// Every point that a subtree draws is known now, so a transform folded into it moves them all.
bool AllPointsConst(const TModelNode* node) {
  switch (node->Kind) {
    case nkPrimitive: return AllVertexArgsConst(node);
    case nkFixedPrimitive: case nkGlass: return AllArgsConst(node->Args);
    default:
      if (IsContainerKind(node->Kind))
        for (size_t i = node->Kind == nkCont ? 3 : 0; i < node->Args.size(); ++i)
          if (!AllPointsConst(node->Args[i])) return false;
      return true;
  }
}

// ---- transforms folded into points ----

struct TPoint {
  double s[3];
};

TPoint ValueOf(const TModelNode* n) { return {{n->Value[0], n->Value[1], n->Value[2]}}; }

// T applied to a point in stored order (x, z, y), as the run-time transform would apply it.
TPoint Transformed(const TModelNode* t, const TPoint& p) {
  TPoint r = p;
  switch (t->Kind) {
    case nkTranslate: {
      const TPoint v = ValueOf(t->Args[0]);
      // The operand's second and third components are swapped against the point's: translating (0,
      // 0, 0) by an operand (1, 2, 3) gives (1, 3, 2).
      r = {{p.s[0] + v.s[0], p.s[1] + v.s[2], p.s[2] + v.s[1]}};
      break;
    }
    case nkScale: {
      const TPoint v = ValueOf(t->Args[0]);
      r = {{p.s[0] * v.s[0], p.s[1] * v.s[2], p.s[2] * v.s[1]}};
      break;
    }
    case nkTransform: {
      const TPoint o = ValueOf(t->Args[0]), a = ValueOf(t->Args[1]), b = ValueOf(t->Args[2]), c = ValueOf(t->Args[3]);
      for (int i = 0; i < 3; ++i)
        r.s[i] = o.s[i] + (a.s[i] - o.s[i]) * p.s[0] + (b.s[i] - o.s[i]) * p.s[1] + (c.s[i] - o.s[i]) * p.s[2];
      break;
    }
    case nkRotate: {
      // The angle is in degrees. A zero axis leaves the point where it is.
      const double angle = t->Args[0]->Value[0] * (3.14159265358979323846 / 180);
      const TPoint q = ValueOf(t->Args[1]);
      const double len2 = q.s[0] * q.s[0] + q.s[1] * q.s[1] + q.s[2] * q.s[2];
      if (len2 == 0) break;
      const double len = std::sqrt(len2);
      const double u[3] = {q.s[0] / len, q.s[2] / len, q.s[1] / len};  // the axis in OpenGL's order
      const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
      // The standard axis-angle rotation matrix for unit axis u, applied to the point as a column
      // vector.
      const double m[3][3] = {
          {c + k * u[0] * u[0], k * u[0] * u[1] - s * u[2], k * u[0] * u[2] + s * u[1]},
          {k * u[1] * u[0] + s * u[2], c + k * u[1] * u[1], k * u[1] * u[2] - s * u[0]},
          {k * u[2] * u[0] - s * u[1], k * u[2] * u[1] + s * u[0], c + k * u[2] * u[2]},
      };
      for (int i = 0; i < 3; ++i) r.s[i] = m[i][0] * p.s[0] + m[i][1] * p.s[1] + m[i][2] * p.s[2];
      break;
    }
    default: break;
  }
  return r;
}

TModelNode* FoldTransformNode(TModel& model, const TModelNode* t, const TModelNode* point) {
  // The result is a new constant node, so the original point node keeps its value for any other
  // statement using it.
  const TPoint r = Transformed(t, ValueOf(point));
  TModelNode* n = NewNode(model);
  n->Kind = nkPointConst;
  n->Const = true;
  for (int i = 0; i < 3; ++i) n->Value[i] = static_cast<float>(r.s[i]);
  n->Name = NodeValueText(*n);
  return n;
}

TModelNode* ApplyTransformToTree(TModel& model, const TModelNode* t, TModelNode* node) {
  // Follows only the kinds FoldTransforms can pass over; a cont's three condition operands are
  // left alone.
  switch (node->Kind) {
    case nkReturnColor: case nkPushPop: case nkCont:
      for (size_t i = node->Kind == nkCont ? 3 : 0; i < node->Args.size(); ++i)
        node->Args[i] = ApplyTransformToTree(model, t, node->Args[i]);
      break;
    case nkPrimitive:
      for (TModelNode* child : node->Args)
        if (child->Kind == nkVertex && child->Args[0]->Const) child->Args[0] = FoldTransformNode(model, t, child->Args[0]);
      break;
    case nkFixedPrimitive: case nkGlass:
      for (TModelNode*& point : node->Args)
        if (point->Const) point = FoldTransformNode(model, t, point);
      break;
    default: break;
  }
  return node;
}

// Pushes constant transforms into the constant points drawn after them, walking back from the
// block's last statement; true when nothing stopped the walk before the first statement.
bool FoldTransforms(TModel& model, TModelNode* block) {
  const size_t first = block->Kind == nkCont ? 3 : 0;
  ARModelNode& list = block->Args;
  // seen: some statement after the current one draws constant points that a transform met now
  // would have to move.
  bool seen = false;
  bool passedFirst = true;
  // Walking from the end means every statement after a transform has already been checked to pass
  // before it is folded into them. Erasing index i does not disturb the indexes still to come.
  for (size_t i = list.size(); i-- > first;) {
    TModelNode* child = list[i];
    const uint8_t k = child->Kind;
    bool passes = false;
    // These statements draw no points, so the walk goes past them.
    if (k == nkFront || k == nkFrontBack || (k >= nkCodeColor && k <= nkSelWColor) ||
        (k >= nkDoorCount && k <= nkWindowMask)) {
      passes = true;
    } else if (k == nkPrimitive) {
      passes = seen = AllVertexArgsConst(child);
    } else if (k == nkFixedPrimitive || k == nkGlass) {
      passes = seen = AllArgsConst(child->Args);
    } else if (k == nkReturnColor || k == nkCont) {
      // A block without transforms is passed over when all it draws can move with the rest.
      if (!HasTransforms(child) && AllPointsConst(child)) {
        seen = passes = true;
        // A passed-over block in the first position makes the whole result false, even though the
        // walk itself goes on.
        if (i == first) passedFirst = false;
      } else if (!seen && FoldTransforms(model, child)) {
        seen = passes = true;
      }
    } else if (k == nkPushPop) {
      passes = seen = FoldTransforms(model, child);
    } else if (k >= nkTranslate && k <= nkRotate && AllArgsConst(child->Args)) {
      // Each later statement gets the transform folded into its constant points. For example,
      // translate (1, 2, 3) followed by a fixed primitive at (0, 0, 0) leaves only the primitive,
      // at (1, 3, 2).
      for (size_t j = i + 1; j < list.size(); ++j) list[j] = ApplyTransformToTree(model, child, list[j]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      passes = true;
    }
    // Any other statement, such as a call or a transform with an operand not known, stops the
    // walk.
    if (!passes) return false;
  }
  return passedFirst;
}

// ---- the block pass ----

struct TOptimiser {
  TModel& Model;
  // True at the index of each argument node of this model; grown with false when inlining adds
  // nodes.
  std::vector<bool> IsModelArg;  // by node index

  // An argument of a model that is not Standalone gets its value from the caller at run time, so
  // its load-time value is not used.
  bool FreeArgument(const TModelNode* n) const { return n->IsArg && !Model.Standalone; }
  // The bound check covers static nodes, which have negative indexes, and nodes created after the
  // vector was sized.
  bool IsOwnArgument(const TModelNode* n) const {
    return n->Index >= 0 && static_cast<size_t>(n->Index) < IsModelArg.size() && IsModelArg[n->Index];
  }

  void OptimiseBlock(TModelNode* block);
  void OptimiseCont(TModelNode* cont, ARModelNode& out);
  void OptimiseCall(TModelNode* call, ARModelNode& out);
  void Inline(TModelNode* call, TModel* callee, ARModelNode& out);
};

// A colour or window command of a known non-negative code with one to three values: its values
// completed to three, for the procedure that skips the code tests.
bool FoldColour(TModelNode* node, const char* name, TNodeProc proc) {
  // Returns false and leaves the node unchanged when the code is unknown, negative, or followed by
  // more than two values.
  if (!FirstOperandConst(node) || ColourCode(node->Args[0]->Value[0]) < 0 || node->Args.size() > 3) return false;
  while (node->Args.size() < 3) node->Args.push_back(node->Args.back());
  node->Name = name;
  node->Proc = proc;
  return true;
}

void TOptimiser::OptimiseBlock(TModelNode* block) {
  size_t first;
  switch (block->Kind) {
    // Only these kinds hold statement lists. A cont's first three operands are its conditions and
    // are copied to the result untouched.
    case nkRunChilds: case nkReturnColor: case nkContPart: case nkPrimitive: case nkPushPop: first = 0; break;
    case nkCont: first = 3; break;
    default: return;
  }
  // A copy is walked because the result is built in out and replaces block->Args only at the end.
  // The min keeps a cont with fewer than three operands in range.
  const ARModelNode children = block->Args;
  ARModelNode out(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(std::min(first, children.size())));
  for (size_t i = first; i < children.size(); ++i) {
    TModelNode* child = children[i];
    switch (child->Kind) {
      case nkFloatExpr: case nkPointExpr:
        // A caller-supplied argument is neither folded nor kept in the statement list.
        if (FreeArgument(child)) {
          child->Const = false;  // its value comes from the caller
          break;
        }
        if (IsOwnArgument(child) && child->Const) break;  // bound by the instance: keep its value
        // With every operand known, the procedure runs now and the node keeps its result. Constant
        // expressions then leave the list, and their users read the stored value.
        if (child->Proc && AllArgsConst(child->Args)) {
          child->Proc(child);
          child->Const = true;
          child->Name = NodeValueText(*child);
        }
        if (!child->Const) out.push_back(child);
        break;
      case nkModelRef:
        // A reference fixed at load time gives its model to each user listed in its operands and
        // leaves the list; one passed in by the caller stays, to run.
        if (FreeArgument(child)) {
          out.push_back(child);
        } else {
          for (TModelNode* user : child->Args) user->Model = child->Model;
        }
        break;
      case nkReturnColor:
        OptimiseBlock(child);
        out.push_back(child);
        break;
      case nkCont: OptimiseCont(child, out); break;
      case nkCodeColor:
        // A colour command without operands is dropped.
        if (child->Args.empty()) break;
        FoldColour(child, "glColor", GlColorConstProc);
        out.push_back(child);
        break;
      case nkWindowColor: case nkDoorCount: case nkDoorType: case nkWindowMask:
        // Slots are updated in statement order, so an expression folded later in the walk reads
        // the values known at its own place.
        EvalPropNode(child);
        if (child->Kind == nkWindowColor) FoldColour(child, "WindowColor", WindowColorConstProc);
        out.push_back(child);
        break;
      case nkPrimitive: {
        OptimiseBlock(child);
        // A primitive left without operands draws nothing and is dropped.
        if (child->Args.empty()) break;
        bool vertices = true;
        for (size_t j = 0; j + 1 < child->Args.size(); ++j) vertices = vertices && child->Args[j]->Kind == nkVertex;
        if (!vertices) {
          out.push_back(child);
          break;
        }
        TModelNode* last = child->Args.back()->Kind == nkVertex ? nullptr : child->Args.back();
        if (last) child->Args.pop_back();
        // Each vertex is replaced by its point: (vertex p1, vertex p2, X) becomes a fixed
        // primitive (p1, p2) followed by X.
        for (TModelNode*& v : child->Args) v = v->Args[0];
        child->Kind = nkFixedPrimitive;
        child->Proc = FixedPrimitiveProc;
        out.push_back(child);
        if (last) out.push_back(last);  // its effect comes after the primitive
        break;
      }
      case nkPushPop:
        OptimiseBlock(child);
        FoldTransforms(Model, child);
        // Once no transform or call is left inside, the children take the block's place in this
        // list.
        if (HasTransforms(child)) out.push_back(child);
        else out.insert(out.end(), child->Args.begin(), child->Args.end());
        break;
      case nkShow: OptimiseCall(child, out); break;
      default: out.push_back(child); break;
    }
  }
  block->Args = std::move(out);
}

void TOptimiser::OptimiseCont(TModelNode* cont, ARModelNode& out) {
  // A cont without its three condition operands is kept as it is.
  if (cont->Args.size() < 3) {
    out.push_back(cont);
    return;
  }
  TModelNode* flt = cont->Args[2];
  OptimiseBlock(flt);
  ARModelNode conditions;
  const bool hadConditions = !flt->Args.empty();
  bool alwaysPasses = false;
  for (TModelNode* entry : flt->Args) {
    // A comparison with a known second operand is decided now. Above 0 it always passes and clears
    // the filter; otherwise it is dropped. The filter (cmpFlt a 0, cmpFlt b 1) becomes empty at
    // its second entry.
    if (entry->Kind == nkCmpFlt && entry->Args.size() >= 2 && entry->Args[1]->Const) {
      if (entry->Args[1]->Value[0] > 0) {
        alwaysPasses = true;
        conditions.clear();
        break;
      }
      continue;  // never passes
    }
    conditions.push_back(entry);
  }
  // A filter of only (cmpFlt a 0) leaves no condition that can pass, so the cont is left out, its
  // body is never walked and the slots stay untouched.
  if (hadConditions && conditions.empty() && !alwaysPasses) return;  // no condition can pass: never runs
  flt->Args = std::move(conditions);
  // Walks the body from operand 3 on, applying its property statements to the slots as if it ran.
  OptimiseBlock(cont);
  ForgetSlots(UsedPropsMask(cont));  // the block may or may not have run
  // With no condition left in either condition set or the filter, the body always runs and
  // replaces the cont. A cont whose body is now empty is dropped.
  if (cont->Args[0]->CondSet.Empty() && cont->Args[1]->CondSet.Empty() && flt->Args.empty()) {
    out.insert(out.end(), cont->Args.begin() + 3, cont->Args.end());
  } else if (cont->Args.size() > 3) {
    out.push_back(cont);
  }
}

void TOptimiser::OptimiseCall(TModelNode* call, ARModelNode& out) {
  TModel* called = call->Model;
  if (!called) {
    out.push_back(call);
    return;
  }
  // A call resolved before is not looked up again; only its slot effects are replayed.
  if (call->Resolved) {
    EvalStaticProps(call);
    out.push_back(call);
    return;
  }
  // A failed lookup leaves Model null and names the call as not found, but the call is still kept.
  TModel* found = FindModel(called->Name, called->SubFolder, called->Folder, call->Args, false);
  call->Model = found;
  call->Name = found ? "show \"" + found->Name + "\" " + std::to_string(found->Index) : "MODEL NOT FOUND";
  call->Resolved = true;
  // A callee still being optimised (recursion) is called, never copied into itself.
  if (InlineModels && found && !found->Running && found->Root && CountNodes(found->Root, InlineLimit) < InlineLimit) {
    Inline(call, found, out);
    return;
  }
  out.push_back(call);
}

// Copies the callee's nodes into this model and lists its body in place of the call.
void TOptimiser::Inline(TModelNode* call, TModel* callee, ARModelNode& out) {
  // Copies are looked up as Model.Nodes[index + base], so the i-th copy is expected at base + i,
  // right after the nodes already present.
  const int32_t base = Model.NodeCount;
  const int32_t count = callee->NodeCount;
  for (int32_t i = 0; i < count; ++i) {
    TModelNode* n = NewNode(Model);
    const int32_t index = n->Index;
    *n = *callee->Nodes[i];
    n->Index = index;
  }
  // An operand is redirected only when it is the callee's own node at that index. Static nodes and
  // nodes of other models stay shared.
  for (int32_t i = base; i < base + count; ++i)
    for (TModelNode*& child : Model.Nodes[i]->Args)
      if (child->Index >= 0 && child->Index < count && callee->Nodes[child->Index] == child)
        child = Model.Nodes[child->Index + base];
  IsModelArg.resize(Model.NodeCount, false);
  for (size_t f = 0; f < callee->Args.size(); ++f) {
    const TModelNode* arg = callee->Args[f];
    // A parameter that is not an argument, or that lacks a call operand or a signature letter,
    // stays as copied.
    if (!arg->IsArg || f >= call->Args.size() || f >= callee->Signature.size()) continue;
    TModelNode* n = Model.Nodes[arg->Index + base];
    n->IsArg = n->Const = false;
    switch (callee->Signature[f]) {
      case 'm': call->Args[f]->Args.push_back(n); break;  // the caller's reference hands its model on
      // The copy becomes an expression that copies the caller's operand at run time, listed ahead
      // of the body that reads it.
      case 'f':
        n->Args = {call->Args[f]};
        n->Kind = nkFloatExpr;
        n->Name = "copyFlt";
        n->Proc = CopyFltProc;
        break;
      case 'p':
        n->Args = {call->Args[f]};
        n->Kind = nkPointExpr;
        n->Name = "copyPnt";
        n->Proc = CopyPntProc;
        break;
      default: continue;
    }
    out.push_back(n);
  }
  // Only the root's children are used; the copied root node is not listed itself.
  TModelNode* root = Model.Nodes[callee->Root->Index + base];
  // A ReturnColor callee has its body wrapped in a new block with ReturnColorProc instead of
  // spliced in.
  if (callee->ReturnColor) {
    TModelNode* block = NewNode(Model);
    block->Kind = nkReturnColor;
    block->Name = "ReturnColor";
    block->Proc = ReturnColorProc;
    block->Args = root->Args;
    IsModelArg.resize(Model.NodeCount, false);
    out.push_back(block);
  } else {
    out.insert(out.end(), root->Args.begin(), root->Args.end());
  }
}

// ---- removing what never runs ----

void MarkUsed(TModelNode* node) {
  node->Unreferenced = false;
  // Container kinds are followed all the way down; for any other node, only its direct operands
  // are marked.
  const bool container = IsContainerKind(node->Kind);
  for (TModelNode* child : node->Args) {
    if (container) MarkUsed(child);
    else child->Unreferenced = false;
  }
}

void RemoveUnusedNodes(TModel& model) {
  // Every node starts unreferenced; the model's arguments are kept even when nothing in the tree
  // uses them.
  for (int32_t i = 0; i < model.NodeCount; ++i) model.Nodes[i]->Unreferenced = true;
  for (TModelNode* arg : model.Args) arg->Unreferenced = false;
  if (model.Root) MarkUsed(model.Root);
  // Static nodes have negative indexes and are never removed or deleted.
  auto unused = [](const TModelNode* n) { return n->Index >= 0 && n->Unreferenced; };
  for (int32_t i = 0; i < model.NodeCount; ++i) {
    TModelNode* n = model.Nodes[i];
    if (unused(n)) continue;
    // Pointers to nodes about to be deleted are first removed from the operands of each kept node.
    std::erase_if(n->Args, unused);
  }
  int32_t kept = 0;
  // Kept nodes move down in their old order and are renumbered from 0, so Index again matches the
  // position in Nodes.
  for (int32_t i = 0; i < model.NodeCount; ++i) {
    TModelNode* n = model.Nodes[i];
    if (unused(n)) {
      delete n;
      continue;
    }
    n->Index = kept;
    model.Nodes[kept++] = n;
  }
  model.NodeCount = kept;
  model.Nodes.resize(kept);
}

}  // namespace

void OptimiseModel(TModel* model, bool saveProps, const std::function<void()>& beforeRemoving) {
  // Nothing is done while ModelErrors is not empty, and the model is then not marked Running
  // either.
  if (!ModelErrors.empty()) return;
  // Running stops OptimiseCall from inlining this model into itself and makes UsedPropsMask treat
  // calls to it as recursion.
  model->Running = true;
  TSlotState saved[PropertySlotCount];
  if (saveProps)
    for (int i = 0; i < PropertySlotCount; ++i)
      saved[i] = {PropertySlots[i].Const, PropertySlots[i].IsArg, PropertySlots[i].Value[0]};
  // A whole model starts from these known slot values; a part goes on from the slots as they
  // stand.
  if (!model->Part) {
    static const float defaults[PropertySlotCount] = {0, 4, -2, 0, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f};
    for (int i = 0; i < PropertySlotCount; ++i) SetSlot(i, true, defaults[i]);
  }
  TOptimiser o{*model, std::vector<bool>(model->NodeCount, false)};
  for (const TModelNode* arg : model->Args)
    if (arg->Index >= 0 && arg->Index < model->NodeCount) o.IsModelArg[arg->Index] = true;
  if (model->Root) {
    o.OptimiseBlock(model->Root);
    // Transforms are folded at the root only for a whole model.
    if (!model->Part) FoldTransforms(*model, model->Root);
  }
  // The callback runs after the rewrite, while nodes dropped from the tree still exist.
  if (beforeRemoving) beforeRemoving();
  RemoveUnusedNodes(*model);
  if (saveProps)
    for (int i = 0; i < PropertySlotCount; ++i) {
      PropertySlots[i].Const = saved[i].Const;
      PropertySlots[i].IsArg = saved[i].IsArg;
      PropertySlots[i].Value[0] = saved[i].Value;
    }
  model->Running = false;
}
