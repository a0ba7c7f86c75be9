// A box that shows an off-screen bitmap at its top-left corner; the rest of the box is black.
// The bitmap belongs to someone else (a map's view) and must outlive the box or be detached.
#pragma once
#include <FL/Fl_Box.H>

#include <vector>

#include "platform/bitmap.h"

namespace platform {

class TBitmapBox : public Fl_Box {
 public:
  TBitmapBox(int x, int y, int w, int h);
  void SetBitmap(const TBitmap* bitmap) {
    Bitmap = bitmap;
    redraw();
  }
  const TBitmap* GetBitmap() const { return Bitmap; }

 protected:
  void draw() override;

 private:
  const TBitmap* Bitmap = nullptr;
  std::vector<unsigned char> Rgb;  // the bitmap's rows as the toolkit draws them
};

}  // namespace platform
