// The two start buttons: the top view and a game in the cab view. Until the run-ahead loops and the
// top view are built, a start only refuses what it cannot run.
#include "models/compiler.h"
#include "platform/gui/message_box.h"
#include "platform/text1251.h"
#include "shell/error_window.h"
#include "shell/select_route.h"
#include "shell/start_state.h"
#include "world/map.h"

void TSelectRoute::StartClick() {
  if (!ModelErrors.empty()) {
    fError->ShowError(ModelErrors);
    return;
  }
  if (!Map || Map->FileName == platform::FromUtf8("Новая") || NoTrams) {
    platform::MessageBox(platform::FromUtf8("Сначала выберите карту!"), platform::FromUtf8("Трамвай"));
    SelectMapClick();
  }
}

void TSelectRoute::StartGameClick() { StartClick(); }
