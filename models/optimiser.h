// The model optimiser: rewrites a compiled node graph so that it draws the same picture with less
// work. Until constant folding and inlining land, the pass leaves the graph as compiled.
#pragma once
#include "models/model.h"

extern bool InlineModels;

// saveProps: keep the property slots as they were (the compiler's call); the library's instances
// pass false so that their slot changes reach the model optimised around them.
void OptimiseModel(TModel* model, bool saveProps);
