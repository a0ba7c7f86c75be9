// The model optimiser: rewrites a compiled node graph so that it draws the same picture with less
// work: constant expressions computed once, constant colours and primitives given cheaper
// procedures, door and window calls specialised to the property slots known at load time, small
// models inlined, constant transforms folded into the points, blocks that never run dropped and
// unreachable nodes freed.
#pragma once
#include <functional>

#include "models/model.h"

// Calls of models with fewer than 100 counted nodes are inlined only while this is set.
extern bool InlineModels;

// Nothing while ModelErrors holds text. saveProps: keep the property slots as they were (the
// compiler's call); the library's instances pass false so that their slot changes reach the model
// optimised around them. beforeRemoving runs once the values are folded and before unused nodes are
// freed (the compiler's values dump reads named nodes that may go).
void OptimiseModel(TModel* model, bool saveProps, const std::function<void()>& beforeRemoving = {});
