#include "cab/sounds.h"

#include <algorithm>

#include "platform/numeric.h"
#include "platform/random.h"
#include "world/tram_views.h"
#include "world/trums.h"

TSounds Sounds;

void TSounds::Send(uint8_t status, int32_t data1, int32_t data2) {
  if (Out) Out->ShortMessage(status, static_cast<uint8_t>(std::clamp(data1, 0, 127)),
                             static_cast<uint8_t>(std::clamp(data2, 0, 127)));
}

void TSounds::Open(TMidiOut* out) {
  Out = out;
  CurrentChannel = 0;
  SetInstrument(5);
}

void TSounds::Close() { Out = nullptr; }

void TSounds::NoteOn(int32_t note) { Send(0x90 + CurrentChannel, note, Velocities[CurrentChannel]); }
void TSounds::NoteOff(int32_t note) { Send(0x80 + CurrentChannel, note, 0); }

void TSounds::AllNotesOff() {
  for (int32_t note = 0; note < 128; ++note) NoteOff(note);
}

void TSounds::SetInstrument(int32_t program) { Send(0xC0 + CurrentChannel, program, 0); }
void TSounds::SetVolume(int32_t velocity) { Velocities[CurrentChannel] = std::clamp(velocity, 0, 127); }
void TSounds::SetChannel(int32_t channel) { CurrentChannel = channel & 15; }

void TSounds::GlideNotes(int32_t from, int32_t to) {
  // Only MIDI's notes 0..127 exist; a speed above 127 km/h keeps the chord full.
  from = std::clamp(from, 0, 127);
  to = std::clamp(to, 0, 127);
  if (from < to) {
    for (int32_t n = from + 1; n <= to; ++n) NoteOn(n);
  } else {
    for (int32_t n = to + 1; n <= from; ++n) NoteOff(n);
  }
}

int32_t SpeedKmh(const TTrum& tram) { return platform::RoundToInt(tram.Speed * 3.6 * 25); }

namespace {

bool Clicks(const TTrum& tram, int32_t k) {
  if (k >= MaxAxlePoints || k >= tram.AxleCount) return false;
  // A crossing clicks too: its flag is set for the step that ran over it.
  return JointCrossed(tram.Axles[k], tram.PrevAxle(k)) || tram.Axles[k].Silent != 0;
}

// The engine's loudness on a rail: quiet on the fast classes.
int32_t EngineVolume(const TMap& map, int32_t rail) {
  if (rail < 0 || rail >= map.RailCount) return 80;
  return map.Rails[rail].Param < 100 ? 80 : 30;
}

}  // namespace

void PlayJointClicks(TSounds& sounds, const TTrum& tram, int32_t gameSpeed) {
  if (gameSpeed != 1) return;
  sounds.SetChannel(1);
  sounds.AllNotesOff();
  sounds.SetVolume(platform::RoundToInt(tram.Speed * 50 + 50));
  for (int32_t k = 1; k <= 2; ++k)
    if (Clicks(tram, k)) sounds.NoteOn(60);
  const int32_t pairs = tram.Type().APerVagon / 2 - 1;
  for (int32_t p = 1; p <= pairs; ++p) {
    const int32_t q = 100 / (p + 1);
    sounds.SetVolume(platform::RoundToInt(q + q * tram.Speed));
    for (int32_t k = 2 * p + 1; k <= 2 * p + 2; ++k)
      if (Clicks(tram, k)) sounds.NoteOn(60);
  }
}

void PlayMotorSound(TSounds& sounds, const TTrum& tram, int32_t gameSpeed, const TMap& map) {
  sounds.SetChannel(2);
  if (gameSpeed != 1) {
    sounds.GlideNotes(127, 0);
    sounds.SetVolume(EngineVolume(map, tram.Axles[1].Rail));
    return;
  }
  const int32_t speed = SpeedKmh(tram);
  sounds.GlideNotes(platform::RoundToInt(tram.PrevSpeed * 3.6 * 25), speed);
  const int32_t rail = tram.Axles[1].Rail, before = tram.PrevAxle(1).Rail;
  if (rail != before && EngineVolume(map, rail) != EngineVolume(map, before)) {
    sounds.GlideNotes(speed, 0);
    sounds.SetVolume(EngineVolume(map, rail));
    sounds.GlideNotes(0, speed);
  }
  sounds.SetChannel(3);
  if (tram.Bell && platform::Random(2) == 0) sounds.NoteOn(120);
}

void SilenceEngine(TSounds& sounds, const TTrum& tram) {
  sounds.SetChannel(2);
  sounds.GlideNotes(SpeedKmh(tram), 0);
}

void ResumeEngine(TSounds& sounds, const TTrum& tram) {
  sounds.SetChannel(2);
  sounds.GlideNotes(0, SpeedKmh(tram));
}

void OpenGameSound(TSounds& sounds, TMidiOut* out, const TTrum* player, const TMap& map) {
  sounds.Open(out);
  sounds.SetChannel(1);
  sounds.SetInstrument(127);
  sounds.SetChannel(2);
  sounds.SetVolume(30);
  sounds.SetInstrument(126);
  sounds.SetChannel(3);
  sounds.SetVolume(127);
  sounds.SetInstrument(114);
  sounds.SetChannel(2);
  if (!player) return;
  sounds.SetVolume(EngineVolume(map, player->Axles[1].Rail) == 80 ? 80 : 30);
  // The tram may already run as the game opens: each tick only glides the chord from the last
  // tick's speed, so the notes up to this speed are started here.
  ResumeEngine(sounds, *player);
}

void SilenceAllChannels(TSounds& sounds) {
  // The bell's channel too: a bell rung as the window closed would ring on.
  for (int32_t channel : {0, 1, 2, 3}) {
    sounds.SetChannel(channel);
    sounds.AllNotesOff();
  }
}
