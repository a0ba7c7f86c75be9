// The logic of the top view, apart from its widgets: the texts of the information panel, picking a
// tram or a stop under the mouse, the scroll position that centres a tram, the label clamp, and the
// timer tick (how many world steps for a speed, what a tick does in which order, and the busy flag
// that keeps a tick from running inside another tick or inside a box the view opened).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/report.h"

class TTrum;

// True while the right mouse button is held on the top view's map: the stop label is drawn.
extern bool StopPassengersShown;

// ---------------------------------------------------------------- information panel

// The value texts of the panel for one tram (cp1251). Priority is empty when the tram is not in
// TrumsByDelay (the label keeps its text).
struct TTrumInfo {
  std::string BortNumber, Priority, Model, RouteNumber;
  std::string DTimeCaption, DTime, MaxDTime;
  std::string Speed, DSpeed, Controller;
  std::string Doors, Vagons, Passengers;
};

TTrumInfo TrumInfoTexts(const TTrum& tram);
// "Сильно обогнал расписание" .. "Сильно отстал от расписания" for schedule states -2 .. 2.
std::string ScheduleCaption(int32_t scheduleState);
// "(разница m:ss)" with "-" before m for a negative delay; delay in ticks.
std::string DelayText(int32_t delay);
std::string MaxDelayText(int32_t maxDelay);

// ---------------------------------------------------------------- picking

// The first tram of TrumList with an axle point on a marked rail, looking at points 0 .. AxleCount - 3
// (the two virtual end points are not looked at); nil when none.
TTrum* TrumOnMarkedRails();
// The passenger text of the first marked stop rail ("Пассажиров на остановке:" + n), if any.
std::optional<std::string> StopPassengerText();
// Where the stop label goes: the click point, moved left and up so that the label (w x h) ends five
// pixels inside a view of viewW x viewH.
std::pair<int32_t, int32_t> LabelOrigin(int32_t x, int32_t y, int32_t w, int32_t h, int32_t viewW, int32_t viewH);

// The scroll positions (map metres of the view's top-left corner) that put the tram's first car in
// the middle of a view of viewW x viewH, clamped to 0..30000.
std::pair<int32_t, int32_t> ScrollForTram(const TTrum& tram, int32_t viewW, int32_t viewH, int32_t zoom);

// ---------------------------------------------------------------- the tick

constexpr int32_t TopViewTimerMs = 80;
constexpr int32_t TopViewMinSpeed = -1, TopViewMaxSpeed = 10;

// World steps of one tick at speed p: 2^(p+1), none at -1 (paused).
int32_t StepsForSpeed(int32_t p);

// What a tick asks of the window. Empty callbacks do nothing.
struct TTopViewFrame {
  std::function<bool()> Visible;
  std::function<int32_t()> Speed;
  std::function<void()> ViewFromScrollBars;  // TMap.ViewX/ViewY := the scroll positions
  std::function<void()> DrawMap;             // the map into the view bitmap
  std::function<void(TTrum& tram)> DrawTram;
  std::function<bool()> StopPassengersShown;
  std::function<void()> ShowPassCount;
  std::function<void()> Blit;  // the view bitmap onto the window
  std::function<void()> ShowInfo;
  // The reports the world posted during the tick; shown while the tick still holds the view.
  std::function<void(const std::vector<platform::TReport>& reports)> ShowReports;
};

class TTopViewTicker {
 public:
  // Runs one tick: the world steps of the speed, the view from the scroll bars, the map, fresh tram
  // geometry, the trams in TrumsByDelay order, the stop label, the occupied rails marked for the next
  // map, the blit, the panel, then the queued reports. Does nothing (returns false) while the window
  // is hidden, while a tick runs, or while a box or modal window opened by the view is up. A tick
  // that runs no step (the view stopped) draws only when the picture would differ from the last one
  // drawn: the view scrolled or changed its size, another tram was chosen, or the stop label is up;
  // then it draws twice, the second time with the occupied rails the first marked. A stopped view
  // left open thus costs no processor time.
  bool Tick(const TTopViewFrame& frame);
  bool Busy() const { return BusyFlag; }

  // Holds the view for its life: ticks that arrive meanwhile do nothing (the toolkit runs timers
  // inside message boxes and modal windows). Nested holds are fine.
  class THold {
   public:
    explicit THold(TTopViewTicker& t) : Ticker(t), Was(t.BusyFlag) { Ticker.BusyFlag = true; }
    ~THold() { Ticker.BusyFlag = Was; }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

   private:
    TTopViewTicker& Ticker;
    bool Was;
  };

  // The next tick draws whatever it finds (the window is shown again).
  void Invalidate() { Drawn.Valid = false; }

 private:
  // What the picture last drawn shows: without a world step nothing else changes it.
  struct TPicture {
    bool Valid = false;
    int32_t ViewX = 0, ViewY = 0, ViewWidth = 0, ViewHeight = 0;
    const TTrum* Player = nullptr;
    int32_t Tick = 0;
    bool operator==(const TPicture&) const = default;
  };
  static TPicture PictureNow();
  bool BusyFlag = false;
  TPicture Drawn;
  bool Settled = false;  // the last drawing was the second of its picture
};
