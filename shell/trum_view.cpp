#include "shell/trum_view.h"

#include <FL/Fl.H>

#include <algorithm>

#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "world/map.h"
#include "world/trums.h"

using platform::FromUtf8;

TTrumView* TrumView = nullptr;

namespace {

// The form's layout: the information column on the left, the map with its scroll bars on the right.
constexpr int kClientWidth = 790, kClientHeight = 620;
constexpr int kColumn = 170, kBar = 20, kFontSize = 11;
constexpr int kLabelWidth = 169, kLabelHeight = 16;

#define KANDOR_HANDLER(method) [](Fl_Widget*, void* self) { static_cast<TTrumView*>(self)->method(); }

Fl_Box* Label(int y, const char* captionUtf8 = "") {
  // The figures' texts change as the tram goes; the longest (a schedule caption) is drawn smaller
  // rather than losing its end in the narrow column.
  auto* box = new platform::TFittedCaption<Fl_Box>(0, y, kLabelWidth, kLabelHeight);
  box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  box->labelfont(platform::SansFont);
  box->labelsize(kFontSize);
  platform::SetLabel(*box, FromUtf8(captionUtf8));
  return box;
}

template <class Button>
Button* MakeButton(int x, int y, int w, int h, const char* captionUtf8) {
  auto* b = new Button(x, y, w, h);
  b->labelfont(platform::SansFont);
  b->labelsize(kFontSize);
  platform::SetLabel(*b, FromUtf8(captionUtf8));
  return b;
}

Fl_Scrollbar* ScrollBar(int x, int y, int w, int h, uchar type, int position) {
  auto* bar = new Fl_Scrollbar(x, y, w, h);
  bar->type(type);
  bar->bounds(0, WorldSize);
  bar->slider_size(0.02);
  bar->linesize(20);
  bar->value(position);
  return bar;
}

// The size of a text as the bitmap draws it: drawn white on black in a scratch bitmap and measured
// by its lit pixels, so the label's box fits the bitmap's own font.
std::pair<int32_t, int32_t> TextSize(const std::string& text1251) {
  static platform::TBitmap scratch;
  const int32_t w = 12 * static_cast<int32_t>(text1251.size()) + 16, h = 40;
  scratch.SetSize(w, h);
  scratch.SetFontColour(0xFFFFFF);
  scratch.TextOut(0, 0, text1251);
  int32_t right = 0, bottom = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (scratch.Pixel(x, y) != 0) right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
  return {right, std::max(bottom, 1)};
}

void SetIfChanged(Fl_Box& box, const std::string& text1251) {
  if (platform::GetLabel(box) != text1251) platform::SetLabel(box, text1251);
}

}  // namespace

int TTrumViewMap::handle(int event) {
  switch (event) {
    case FL_PUSH:
      if (OnMouseDown) OnMouseDown(Fl::event_button(), Fl::event_x() - x(), Fl::event_y() - y());
      return 1;  // the release comes only after a push is taken
    case FL_RELEASE:
      if (OnMouseUp) OnMouseUp(Fl::event_button(), Fl::event_x() - x(), Fl::event_y() - y());
      return 1;
    default:
      return platform::TBitmapBox::handle(event);
  }
}

TTrumView::TTrumView() : Fl_Double_Window(kClientWidth, kClientHeight) {
  platform::SetLabel(*this, FromUtf8("Трамвай. Вид сверху."));
  CInfo = Label(0, "Информация:");
  CBortNumber = Label(21, "Номер поезда:");
  VBortNumber = Label(37);
  CPrioruty = Label(57, "Приоритет:");
  VPriority = Label(73);
  CModel = Label(93, "Модель:");
  VModel = Label(109);
  CRouteNumber = Label(127, "Номер маршрута");
  VRouteNumber = Label(143);
  CDTime = Label(163, "Отстал от расписания");
  VDTime = Label(179);
  CMaxDTime = Label(199, "Максимальное отставание:");
  VMaxDTime = Label(215);
  CSpeed = Label(235, "Скорость:");
  VSpeed = Label(251);
  CDSpeed = Label(271, "Ускорение:");
  VDSpeed = Label(287);
  CController = Label(307, "Положение ручки:");
  VController = Label(323);
  CDoors = Label(347, "Двери закрыты");
  CVagons = Label(367, "Вагонов:");
  VVagons = Label(383);
  CPassengers = Label(403, "Пассажиров:");
  VPassengers = Label(419);

  btShow = MakeButton<Fl_Button>(0, 439, kColumn, 24, "Показать");
  btShow->callback(KANDOR_HANDLER(btShowClick), this);
  btShowSlowest = MakeButton<platform::TFittedCaption<Fl_Button>>(0, 464, kLabelWidth, 25, "Показать самого отставшего");
  btShowSlowest->callback(KANDOR_HANDLER(btShowSlowestClick), this);
  ViewSpeed = Label(495, "Скорость просмотра:");
  Speed = new Fl_Slider(0, 511, kLabelWidth, 45);
  Speed->type(FL_HOR_NICE_SLIDER);
  Speed->bounds(TopViewMinSpeed, TopViewMaxSpeed);
  Speed->step(1);
  Speed->value(0);

  PB = new TTrumViewMap(kColumn, 0, kClientWidth - kColumn - kBar, kClientHeight - kBar);
  PB->OnMouseDown = [this](int button, int x, int y) { PBMouseDown(button, x, y); };
  PB->OnMouseUp = [this](int button, int x, int y) { PBMouseUp(button, x, y); };
  HSB = ScrollBar(kColumn, kClientHeight - kBar, kClientWidth - kColumn - kBar, kBar, FL_HORIZONTAL, 4300);
  VSB = ScrollBar(kClientWidth - kBar, 0, kBar, kClientHeight - kBar, FL_VERTICAL, 3700);
  RouteInfo = MakeButton<Fl_Button>(kClientWidth - kBar, kClientHeight - kBar, kBar, kBar, "?");
  RouteInfo->callback(KANDOR_HANDLER(RouteInfoClick), this);
  end();

  // FormCanResize: the client area never smaller than the form. The information column keeps its
  // place; resize() lays out the map and its bars.
  resizable(nullptr);
  platform::SizeRangeOnScreen(*this, kClientWidth, kClientHeight);

  Frame.Visible = [this] { return shown() && visible(); };
  Frame.Speed = [this] { return static_cast<int32_t>(Speed->value()); };
  Frame.ViewFromScrollBars = [this] {
    Map->ViewX = HSB->value();
    Map->ViewY = VSB->value();
  };
  Frame.DrawMap = [] { Map->DrawAll(); };
  Frame.DrawTram = [](TTrum& t) { t.DrawOnMap(); };
  Frame.StopPassengersShown = [] { return StopPassengersShown; };
  Frame.ShowPassCount = [this] { ShowPassCount(); };
  Frame.Blit = [this] {
    PB->SetBitmap(&Map->ViewBitmap);
    PB->redraw();
  };
  Frame.ShowInfo = [this] { ShowInfo(); };
  Frame.ShowReports = [](const std::vector<platform::TReport>& reports) {
    for (const platform::TReport& r : reports)
      platform::MessageBox(r.Text, r.Caption, platform::TBoxButtons::Ok,
                           r.Kind == platform::TReportKind::Error ? platform::TBoxIcon::Error
                                                                  : platform::TBoxIcon::Information);
  };
}

TTrumView::~TTrumView() {
  Timer.Stop();
  PB->SetBitmap(nullptr);
}

void TTrumView::resize(int x, int y, int w, int h) {
  const bool sized = w != this->w() || h != this->h();
  Fl_Double_Window::resize(x, y, w, h);
  if (!sized) return;
  // FormResize: the map and its scroll bars take what the information column leaves.
  const int mapW = std::max(w - kColumn - kBar, 1), mapH = std::max(h - kBar, 1);
  PB->resize(kColumn, 0, mapW, mapH);
  HSB->resize(kColumn, mapH, mapW, kBar);
  VSB->resize(w - kBar, 0, kBar, mapH);
  RouteInfo->resize(w - kBar, mapH, kBar, kBar);
  if (Map && shown()) {
    Map->SetViewSize(PB->w(), PB->h());
    PB->SetBitmap(&Map->ViewBitmap);
  }
}

void TTrumView::show() {
  if (Map) {
    Map->SetViewSize(PB->w(), PB->h());
    PB->SetBitmap(&Map->ViewBitmap);
  }
  Fl_Double_Window::show();
  // Left on the start window's button, the focus would send this window's keys there.
  Speed->take_focus();
  Ticker.Invalidate();  // a new fleet may stand where the last one stood: its first tick draws
  if (!Timer.Running()) Timer.Start(TopViewTimerMs, [this] { TimerTimer(); });
}

void TTrumView::hide() {
  // Nothing runs while the view is closed: an idle window costs no CPU.
  Timer.Stop();
  StopPassengersShown = false;
  Fl_Double_Window::hide();
}

int TTrumView::handle(int event) {
  if (platform::CloseOnEscapeRelease(*this, event)) return 1;
  return Fl_Double_Window::handle(event);
}

void TTrumView::ShowModal() { platform::ShowModal(*this); }

void TTrumView::TimerTimer() {
  if (!Map) return;
  Ticker.Tick(Frame);
}

void TTrumView::ShowInfo() {
  if (!PlayerTram) return;
  const TTrumInfo info = TrumInfoTexts(*PlayerTram);
  SetIfChanged(*VBortNumber, info.BortNumber);
  if (!info.Priority.empty()) SetIfChanged(*VPriority, info.Priority);
  SetIfChanged(*VModel, info.Model);
  SetIfChanged(*VRouteNumber, info.RouteNumber);
  SetIfChanged(*CDTime, info.DTimeCaption);
  SetIfChanged(*VDTime, info.DTime);
  SetIfChanged(*VMaxDTime, info.MaxDTime);
  SetIfChanged(*VSpeed, info.Speed);
  SetIfChanged(*VDSpeed, info.DSpeed);
  SetIfChanged(*VController, info.Controller);
  SetIfChanged(*CDoors, info.Doors);
  SetIfChanged(*VVagons, info.Vagons);
  SetIfChanged(*VPassengers, info.Passengers);
}

void TTrumView::ShowPassCount() {
  Map->ClearMarks();
  Map->MarkMode = 2;
  Map->MarkRailAt(ClickX, ClickY);
  const std::optional<std::string> text = StopPassengerText();
  Map->ClearMarks();
  if (!text) return;
  const auto [tw, th] = TextSize(*text);
  // Kept inside the view whatever its size after a resize.
  const auto [x, y] = LabelOrigin(ClickX, ClickY, tw, th, Map->ViewWidth, Map->ViewHeight);
  platform::TBitmap& b = Map->ViewBitmap;
  b.SetFontColour(0x000000);
  b.SetBrush(0xCCFFFF);
  b.SetPen(0x0000FF, 1);
  b.Rectangle(x - 3, y - 3, x + tw + 3, y + th + 3);
  b.TextOut(x, y, *text);
}

void TTrumView::PBMouseDown(int button, int x, int y) {
  if (!Map) return;
  Map->ClearMarks();
  Map->MarkMode = 2;  // after the clear every rail is unmarked: mark the three nearest
  for (int k = 0; k < 3; ++k) Map->MarkRailAt(x, y);
  if (TTrum* t = TrumOnMarkedRails()) PlayerTram = t;
  Map->ClearMarks();
  if (button == FL_RIGHT_MOUSE) {
    StopPassengersShown = true;
    ClickX = x;
    ClickY = y;
  }
}

void TTrumView::PBMouseUp(int button, int, int) {
  if (button == FL_RIGHT_MOUSE) StopPassengersShown = false;
}

void TTrumView::btShowClick() {
  if (!PlayerTram || !Map) return;
  const auto [x, y] = ScrollForTram(*PlayerTram, PB->w(), PB->h(), Map->Zoom);
  HSB->value(x);
  VSB->value(y);
}

void TTrumView::btShowSlowestClick() {
  if (TrumCount <= 0) return;
  PlayerTram = TrumsByDelay[0];
  btShowClick();
}

void TTrumView::RouteInfoClick() {
  std::string text;
  RouteStatistics(text);
  TTopViewTicker::THold hold(Ticker);  // the world stands while the box is up
  platform::MessageBox(text, platform::GetLabel(*this));
}
