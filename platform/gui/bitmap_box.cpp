/*
 * Draws the shared bitmap into the box by converting its visible part to packed RGB bytes on every
 * redraw.
 */
#include "platform/gui/bitmap_box.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cstring>

namespace platform {

TBitmapBox::TBitmapBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { box(FL_NO_BOX); }

void TBitmapBox::draw() {
  fl_push_clip(x(), y(), w(), h());
  fl_rectf(x(), y(), w(), h(), FL_BLACK);
  if (Bitmap) {
    // Only the part that fits is converted: a 640x480 bitmap in a 300x200 box gives a 300x200
    // image.
    const int bw = std::min(Bitmap->Width(), w()), bh = std::min(Bitmap->Height(), h());
    Rgb.resize(static_cast<size_t>(bw) * bh * 3);
    const unsigned char* data = Bitmap->Data();
    for (int row = 0; row < bh; ++row) {
      const unsigned char* src = data + static_cast<std::ptrdiff_t>(row) * Bitmap->Stride();
      unsigned char* dst = Rgb.data() + static_cast<size_t>(row) * bw * 3;
      for (int col = 0; col < bw; ++col) {  // stored B, G, R, X
        uint32_t word;
        // On a little-endian machine the B, G, R, X bytes put R at bits 16 to 23 and B at bits 0
        // to 7.
        std::memcpy(&word, src + col * 4, 4);
        dst[col * 3] = static_cast<unsigned char>(word >> 16);
        dst[col * 3 + 1] = static_cast<unsigned char>(word >> 8);
        dst[col * 3 + 2] = static_cast<unsigned char>(word);
      }
    }
    if (bw > 0 && bh > 0) fl_draw_image(Rgb.data(), x(), y(), bw, bh, 3);
  }
  fl_pop_clip();
}

}  // namespace platform
