/*
 * Builds the panel texts of a tram, finds the tram or stop on rails the map has marked, places the
 * stop label and the centring scroll, and runs the timer tick. Tick reaches the window only
 * through TTopViewFrame callbacks; a THold sets the busy flag for the whole tick, and the picture
 * last drawn lets a stepless tick skip drawing once that picture has been drawn twice.
 */
#include "shell/top_view_logic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/numeric.h"
#include "platform/text1251.h"
#include "world/trums.h"

// Set and cleared by the view's right mouse button; read each tick through the frame's
// StopPassengersShown callback.
bool StopPassengersShown = false;

namespace {

// A number with a fixed count of decimals and '.' as the separator, whatever the user's locale.
std::string Fixed(double x, int decimals) {
  // NaN or infinity would print as letters; they show as zero instead.
  if (!std::isfinite(x)) x = 0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string MinSec(int32_t seconds) {
  const int32_t s = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

}  // namespace

// ---------------------------------------------------------------- information panel

std::string ScheduleCaption(int32_t scheduleState) {
  switch (scheduleState) {
    case -2: return platform::FromUtf8("Сильно обогнал расписание");
    case -1: return platform::FromUtf8("Обогнал расписание");
    case 0: return platform::FromUtf8("Едет по расписанию");
    case 1: return platform::FromUtf8("Отстал от расписания");
    default: return scheduleState > 1 ? platform::FromUtf8("Сильно отстал от расписания")
                                      : platform::FromUtf8("Сильно обогнал расписание");
  }
}

std::string DelayText(int32_t delay) {
  // Delay is in ticks, 25 to a second, rounded on its magnitude: -1510 gives 60.4, so 60, shown as
  // -1:00.
  const int32_t s = platform::RoundToInt(std::fabs(static_cast<double>(delay)) / 25);
  const int32_t r = s % 60;
  return platform::FromUtf8("(разница ") + (delay < 0 ? "-" : "") + std::to_string(s / 60) + ":" +
         (r < 10 ? "0" : "") + std::to_string(r) + ")";
}

std::string MaxDelayText(int32_t maxDelay) {
  // Ticks to seconds as in DelayText, negatives shown as 0:00; 3000 gives 120 s, "2:00".
  return MinSec(std::max(platform::RoundToInt(maxDelay / 25.0), 0));
}

TTrumInfo TrumInfoTexts(const TTrum& t) {
  TTrumInfo info;
  info.BortNumber = std::to_string(t.BoardNumber);
  // Priority is the 1-based place in TrumsByDelay; a tram not found there leaves it empty.
  for (int32_t i = 0; i < TrumCount; ++i)
    if (TrumsByDelay[i] == &t) {
      info.Priority = std::to_string(i + 1);
      break;
    }
  if (t.Model[0]) info.Model = t.Model[0]->GameName;
  info.RouteNumber = RouteDigits.substr(std::min<size_t>(t.RouteDigit, RouteDigits.size() - 1), 1) +
                     RouteSuffixes.substr(std::min<size_t>(t.RouteSuffix, RouteSuffixes.size() - 1), 1);
  info.DTimeCaption = ScheduleCaption(t.ScheduleState);
  info.DTime = DelayText(t.Delay);
  info.MaxDTime = MaxDelayText(t.MaxDelay);
  // A speed of 0.1 gives 0.1 * 3.6 * 25 = 9.0 km/h.
  info.Speed = Fixed(t.Speed * 3.6 * 25, 1) + platform::FromUtf8(" км/ч");
  // The change of speed over one tick, times 625 (25 squared): 0.1 to 0.104 gives 2.500.
  info.DSpeed = Fixed((t.Speed - t.PrevSpeed) * 625, 3) + platform::FromUtf8(" м/с2");
  info.Controller = Fixed(t.Controller, 1);
  info.Doors = platform::FromUtf8(t.PassDoorState != 0 ? "Двери открыты" : "Двери закрыты");
  info.Vagons = std::to_string(t.CarCount);
  info.Passengers = std::to_string(platform::RoundToInt(t.Passengers)) + "/" + Fixed(t.Capacity, 0);
  return info;
}

// ---------------------------------------------------------------- picking

TTrum* TrumOnMarkedRails() {
  if (!Map) return nullptr;
  for (int32_t i = 0; i < TrumCount; ++i) {
    TTrum* t = TrumList[i];
    if (!t) continue;
    // The last two axle points are skipped, and k never reaches MaxAxlePoints.
    for (int32_t k = 0; k <= t->AxleCount - 3 && k < MaxAxlePoints; ++k) {
      const int32_t rail = t->Axles[k].Rail;
      if (rail >= 0 && rail < Map->RailCount && (Map->Rails[rail].KindFlags & railMark)) return t;
    }
  }
  return nullptr;
}

std::optional<std::string> StopPassengerText() {
  if (!Map) return std::nullopt;
  for (int32_t i = 0; i < Map->RailCount; ++i) {
    const TRail& r = Map->Rails[i];
    // Flags above 63 mark a stop; its low six bits scale Load: Flags 85 keeps 21/63 of Load, so
    // Load 30 gives 10.
    if ((r.KindFlags & railMark) && r.Kind() == kindTrack && r.Flags > 63) {
      const int32_t n = platform::RoundToInt(r.Load * (r.Flags & 63) / 63.0);
      return platform::FromUtf8("Пассажиров на остановке:") + std::to_string(n);
    }
  }
  return std::nullopt;
}

std::pair<int32_t, int32_t> LabelOrigin(int32_t x, int32_t y, int32_t w, int32_t h, int32_t viewW, int32_t viewH) {
  // Only moves left or up: x 550, w 100, viewW 600 gives 495; a label wider than the view gets a
  // negative origin.
  if (x > viewW - 5 - w) x = viewW - 5 - w;
  if (y > viewH - 5 - h) y = viewH - 5 - h;
  return {x, y};
}

std::pair<int32_t, int32_t> ScrollForTram(const TTrum& tram, int32_t viewW, int32_t viewH, int32_t zoom) {
  const TVec3& o = tram.BodyFrames[0].Origin;
  // Half the view, shifted right by zoom: viewW 620 at zoom 1 puts the tram 155 units right of the
  // left edge.
  const int32_t x = platform::RoundToInt(o.X) - ((viewW / 2) >> zoom);
  const int32_t y = platform::RoundToInt(o.Y) - ((viewH / 2) >> zoom);
  return {std::clamp(x, 0, WorldSize), std::clamp(y, 0, WorldSize)};
}

// ---------------------------------------------------------------- the tick

int32_t StepsForSpeed(int32_t p) {
  // -1 and below give 0 steps, 0 gives 2, 10 gives 2048; speeds above TopViewMaxSpeed count as it.
  if (p < 0) return 0;
  return 2 << std::min(p, TopViewMaxSpeed);
}

TTopViewTicker::TPicture TTopViewTicker::PictureNow() {
  TPicture p;
  // Valid marks a real picture, so after Invalidate the stored one never equals a fresh one.
  p.Valid = true;
  if (Map) {
    p.ViewX = Map->ViewX;
    p.ViewY = Map->ViewY;
    p.ViewWidth = Map->ViewWidth;
    p.ViewHeight = Map->ViewHeight;
  }
  p.Player = PlayerTram;
  p.Tick = TickCount;
  return p;
}

bool TTopViewTicker::Tick(const TTopViewFrame& f) {
  if (BusyFlag) return false;
  // A hidden window invalidates, so the first tick after it shows again draws.
  if (f.Visible && !f.Visible()) {
    Invalidate();
    return false;
  }
  THold hold(*this);
  const int32_t steps = StepsForSpeed(f.Speed ? f.Speed() : 0);
  for (int32_t i = 0; i < steps; ++i) WorldStep();
  if (f.ViewFromScrollBars) f.ViewFromScrollBars();
  const bool stopLabel = f.StopPassengersShown && f.StopPassengersShown();
  const TPicture now = PictureNow();
  if (steps == 0 && !stopLabel && now == Drawn && Settled) return true;
  // A map drawn shows the rails the tick before it marked as occupied: only a second drawing of the
  // same picture shows those of the world it shows (or after a click cleared the marks, any).
  Settled = now == Drawn;
  Drawn = stopLabel ? TPicture{} : now;  // the label follows the mouse: drawn again every tick
  if (f.DrawMap) f.DrawMap();
  RefreshFleetGeometry();
  if (f.DrawTram)
    for (int32_t i = 0; i < TrumCount; ++i)
      if (TrumsByDelay[i]) f.DrawTram(*TrumsByDelay[i]);
  if (stopLabel && f.ShowPassCount) f.ShowPassCount();
  MarkOccupiedRails();
  if (f.Blit) f.Blit();
  if (f.ShowInfo) f.ShowInfo();
  // The reports are taken from the queue even when no ShowReports callback is set.
  if (platform::HasReports()) {
    const std::vector<platform::TReport> reports = platform::TakeReports();
    if (f.ShowReports) f.ShowReports(reports);
  }
  return true;
}
