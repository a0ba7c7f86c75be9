// Drawing a compiled model for a tram: the entry point of the 3-D views. The caller fills the tram's
// drawing state (lamps, doors, route, car flags, line width), makes it current with SetCurrentTrum,
// then calls DrawModel.
#pragma once
#include "models/draw_state.h"
#include "models/model.h"
#include "models/node_procs.h"

// A null tram is ignored: the previous one stays current.
void SetCurrentTrum(TDrawState* trum);

// Nothing for a null model or while no tram is current. direct: a part drawn inside a draw already
// prepared, only run; otherwise the full preparation (environment values, colours, culling, line
// width) and the state put back afterwards.
void DrawModel(TModel* model, bool direct);

// Runs the model's root once. A fault of the model is posted once per model (the view shows the
// posted reports after its frame) and drawing goes on.
void RenredModel(TModel* model);
