#include "models/optimiser.h"

bool InlineModels = true;

void OptimiseModel(TModel* model, bool) {
  model->Running = false;
}
