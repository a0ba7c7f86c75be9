/*
 * Builds the route-scheme window and the helpers that list and parse route names. ShowScheme draws
 * route (0, 0), fills the combo box from RouteSchemeNames and shows the window. After that, each
 * overlay radio click or combo change goes through ReDrawClick, which turns the combo text back
 * into digit and suffix indexes with ParseRouteName and redraws through the map. Picture is the
 * one bitmap that the map draws into and the image box shows, and LastWritten keeps the result of
 * the latest drawing.
 */
#include "shell/route_map.h"

#include <FL/Fl.H>

#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/report.h"
#include "platform/text1251.h"
#include "world/map.h"

using platform::FromUtf8;

TRouteMap* RouteMap = nullptr;

namespace {

constexpr int kClientWidth = 772, kClientHeight = 600;
constexpr int kSide = 604, kSideWidth = 165, kFontSize = 12;

// One label per radio button, in the index order that Overlay() returns and Draw passes to the map
// as the overlay.
const char* const kOverlayNames[TRouteMap::OverlayCount] = {"Ничего", "Номера", "Интервалы", "Макс поток (чел/час)",
                                                            "Качество", "Маршрут №:"};

}  // namespace

std::vector<std::string> RouteSchemeNames(const TMap& map) {
  std::vector<std::string> names;
  auto add = [&](int32_t d, int32_t s) {
    // Only routes with at least two waypoints get a name, and each name is exactly two characters,
    // digit then suffix, with nothing trimmed.
    if (map.Routes[d][s].PointCount > 1) names.push_back(std::string{RouteDigits[d], RouteSuffixes[s]});
  };
  // The three loops give the same order as RouteTableOrder: suffixes 0, 11 and 12 for each digit,
  // then 1 to 10, then 13.
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s : {0, 11, 12}) add(d, s);
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 1; s <= 10; ++s) add(d, s);
  for (int32_t d = 0; d < RouteDigitCount; ++d) add(d, 13);
  return names;
}

void ParseRouteName(const std::string& name, int32_t& digit, int32_t& suffix) {
  digit = suffix = 0;
  // Empty combo text falls here, as when no route has two waypoints, and so selects route (0, 0).
  if (name.size() < 2) return;
  const size_t d = RouteDigits.find(name[0]), s = RouteSuffixes.find(name[1]);
  digit = d == std::string::npos ? 0 : static_cast<int32_t>(d);
  suffix = s == std::string::npos ? 0 : static_cast<int32_t>(s);
}

TRouteMap::TRouteMap() : Fl_Double_Window(kClientWidth, kClientHeight) {
  platform::SetLabel(*this, FromUtf8("Карта"));
  Image = new platform::TBitmapBox(0, 0, 600, 600);
  Image->SetBitmap(&Picture);
  RadioGroup = new Fl_Group(kSide, 0, kSideWidth, 89);
  RadioGroup->box(FL_ENGRAVED_FRAME);
  for (int i = 0; i < OverlayCount; ++i) {
    // The buttons are 14 pixels apart from y 2, so the sixth ends at y 86, inside the 89-pixel
    // frame.
    auto* b = new Fl_Round_Button(kSide + 4, 2 + 14 * i, kSideWidth - 8, 14);
    b->type(FL_RADIO_BUTTON);
    b->labelfont(platform::SansFont);
    b->labelsize(kFontSize);
    platform::SetLabel(*b, FromUtf8(kOverlayNames[i]));
    // Every button redraws through ReDrawClick with the route now in the combo box.
    b->callback([](Fl_Widget*, void* self) { static_cast<TRouteMap*>(self)->RadioGroupClick(); }, this);
    Overlays[i] = b;
  }
  RadioGroup->end();
  Overlays[1]->setonly();  // "Номера"
  ComboBox = new Fl_Choice(kSide, 92, kSideWidth, 22);
  ComboBox->textfont(platform::SansFont);
  ComboBox->textsize(kFontSize);
  ComboBox->callback([](Fl_Widget*, void* self) { static_cast<TRouteMap*>(self)->ComboBoxChange(); }, this);
  end();

}

// Members are destroyed before the base window deletes its child widgets, so the image box would
// otherwise outlive Picture while still pointing at it.
TRouteMap::~TRouteMap() { Image->SetBitmap(nullptr); }

void TRouteMap::show() {
  Fl_Double_Window::show();
  // Left on the start window's button, the focus would send this window's keys there.
  Overlays[Overlay()]->take_focus();
}

int TRouteMap::handle(int event) {
  if (platform::CloseOnEscapeRelease(*this, event)) return 1;
  return Fl_Double_Window::handle(event);
}

// The first set button wins; when none is set, overlay 0 is drawn.
int32_t TRouteMap::Overlay() const {
  for (int i = 0; i < OverlayCount; ++i)
    if (Overlays[i]->value()) return i;
  return 0;
}

void TRouteMap::SelectOverlay(int32_t index) {
  if (index >= 0 && index < OverlayCount) Overlays[index]->setonly();
}

std::string TRouteMap::RouteText() const {
  const Fl_Menu_Item* item = ComboBox->mvalue();
  return item && item->label() ? platform::FromUtf8(item->label()) : std::string();
}

void TRouteMap::Draw(int32_t digit, int32_t suffix) {
  // Without a Map nothing is drawn and LastWritten becomes false; Image is redrawn either way to
  // show Picture as it now stands.
  LastWritten = Map && Map->DrawRouteMap(Picture, Overlay(), digit, suffix);
  Image->redraw();
  // A picture that could not be saved was posted by the drawing; it is said here, once.
  for (const platform::TReport& report : platform::TakeReports())
    platform::MessageBox(report.Text, report.Caption, platform::TBoxButtons::Ok,
                         report.Kind == platform::TReportKind::Error ? platform::TBoxIcon::Error
                                                                     : platform::TBoxIcon::Information);
}

void TRouteMap::ShowScheme() {
  // The first drawing uses route (0, 0) before the list exists, while the list then shows its
  // first name, so the two can differ until the next redraw.
  Draw(0, 0);
  ComboBox->clear();
  if (Map)
    for (const std::string& name : RouteSchemeNames(*Map)) {
      // Route names hold no character the menu reads as a command ('/', '&', '_', '\\', '@').
      ComboBox->add(platform::ToUtf8(name).c_str());
    }
  // With no names the choice stays empty, and ReDrawClick later parses empty text to route (0, 0).
  if (ComboBox->size() > 0) ComboBox->value(0);
  platform::ShowModal(*this);
}

void TRouteMap::ReDrawClick() {
  int32_t digit = 0, suffix = 0;
  ParseRouteName(RouteText(), digit, suffix);
  Draw(digit, suffix);
}
