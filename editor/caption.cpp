/*
 * Passes captions to whatever procedure the main window installed; without one installed, setting
 * a caption does nothing.
 */
#include "editor/caption.h"

std::string WindowCaption;

namespace {

TCaptionProc& CaptionProc() {
  static TCaptionProc proc;
  return proc;
}

}  // namespace

void SetCaptionProc(TCaptionProc proc) { CaptionProc() = std::move(proc); }

void SetMainCaption(const std::string& caption1251) {
  if (CaptionProc()) CaptionProc()(caption1251);
}
