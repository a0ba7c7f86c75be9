// The sound unit's messages and the cues of a tick, recorded; the synthesizer rendering to memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "cab/fluid_midi.h"
#include "cab/sounds.h"
#include "platform/random.h"
#include "tests/cab/cab_fixture.h"
#include "world/tram_views.h"

using namespace cab_tests;
using TMessage = TMidiRecorder::TMessage;

namespace {

// Notes switched on (0x90) and off (0x80) on a channel, in the order sent.
std::vector<int> Notes(const TMidiRecorder& r, uint8_t status) {
  std::vector<int> notes;
  for (const auto& m : r.Messages)
    if (m.Status == status) notes.push_back(m.Data1);
  return notes;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// Speed in metres a tick for a speed in km/h.
double Mpt(double kmh) { return kmh / 90; }

}  // namespace

TEST(Sounds, MessagesCarryTheChannelAndItsVelocity) {
  TMidiRecorder out;
  TSounds s;
  s.NoteOn(60);  // closed: nothing is sent
  EXPECT_TRUE(out.Messages.empty());
  s.Open(&out);
  ASSERT_EQ(out.Messages.size(), 1u);
  EXPECT_EQ(out.Messages[0], (TMessage{0xC0, 5, 0}));
  s.SetChannel(3);
  s.SetVolume(200);
  EXPECT_EQ(s.Velocity(3), 127);
  s.SetVolume(-5);
  EXPECT_EQ(s.Velocity(3), 0);
  s.SetVolume(90);
  s.NoteOn(120);
  s.NoteOff(120);
  s.SetInstrument(114);
  EXPECT_EQ(out.Messages[1], (TMessage{0x93, 120, 90}));
  EXPECT_EQ(out.Messages[2], (TMessage{0x83, 120, 0}));
  EXPECT_EQ(out.Messages[3], (TMessage{0xC3, 114, 0}));
  out.Messages.clear();
  s.AllNotesOff();
  EXPECT_EQ(Notes(out, 0x83), Range(0, 127));
}

TEST(Sounds, TheEngineChordGlidesWithTheSpeed) {
  TMidiRecorder out;
  TSounds s;
  s.Open(&out);
  s.SetChannel(2);
  out.Messages.clear();
  s.GlideNotes(0, 40);
  EXPECT_EQ(Notes(out, 0x92), Range(1, 40));
  out.Messages.clear();
  s.GlideNotes(40, 35);  // braking: only 36..40 stop
  EXPECT_TRUE(Notes(out, 0x92).empty());
  EXPECT_EQ(Notes(out, 0x82), Range(36, 40));
  out.Messages.clear();
  s.GlideNotes(35, 35);
  EXPECT_TRUE(out.Messages.empty());
  // Above 127 km/h the notes stay MIDI data bytes: the chord is full, nothing wraps.
  s.GlideNotes(120, 200);
  EXPECT_EQ(Notes(out, 0x92), Range(121, 127));
  for (const auto& m : out.Messages) EXPECT_LT(m.Data1, 128);
}

TEST(SoundCues, JointClicksOnTheAxlePointsOfEachPair) {
  struct {
    int32_t PerCar;
    std::set<int> Crossing;  // axle points that cross a joint in this step
    int Clicks;
  } cases[] = {
      {2, {1, 2, 3, 4}, 2},  // two axles a car: only points 1 and 2 are heard
      {4, {1, 2, 3, 4}, 4},  // four: points 1 to 4
      {4, {0, 5}, 0},        // point 0 is never tested, nor points past the pairs
      {4, {3}, 1},
  };
  for (const auto& c : cases) {
    TCabFixture f;
    TTrum& t = *f.Tram;
    f.Type.APerVagon = c.PerCar;
    t.AxleCount = 6;
    for (int k = 0; k < 6; ++k) {
      t.Axles[k].Rail = 0;
      t.Axles[k].Run = 10 * Metre16;
      t.SetPrevAxle(k, t.Axles[k]);
      if (c.Crossing.count(k)) t.Axles[k].Run = 26 * Metre16;  // into the next 25 m section
    }
    TMidiRecorder out;
    TSounds s;
    s.Open(&out);
    PlayJointClicks(s, t, 1);
    EXPECT_EQ(Notes(out, 0x91).size(), static_cast<size_t>(c.Clicks)) << c.PerCar;
    EXPECT_EQ(Notes(out, 0x81), Range(0, 127));  // the last tick's clicks cut first
  }
}

TEST(SoundCues, AClickVolumeFollowsTheSpeedAndACrossingClicks) {
  TCabFixture f;
  TTrum& t = *f.Tram;
  f.Type.APerVagon = 4;
  t.Speed = 0.5;
  t.Axles[1].Silent = 1;  // ran over a crossing: heard
  TMidiRecorder out;
  TSounds s;
  s.Open(&out);
  PlayJointClicks(s, t, 1);
  const auto on = Notes(out, 0x91);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(out.Messages.back(), (TMessage{0x91, 60, 75}));  // 0.5 x 50 + 50
  EXPECT_EQ(s.Velocity(1), 75);  // q = 50 for the pair: 50 + 50 x 0.5
  EXPECT_TRUE(JointCrossed(TAxlePoint{.Run = 0, .Rail = 1}, TAxlePoint{.Run = 0, .Rail = 2}));
  TAxlePoint a, b;
  a.Run = 0x18FFFF;  // 24.99 m
  b.Run = 0x190000;  // 25 m
  EXPECT_TRUE(JointCrossed(a, b));
  b.Run = 0x10000;
  EXPECT_FALSE(JointCrossed(a, b));
}

TEST(SoundCues, EngineBellAndSilenceUnderTheSpeedUp) {
  TCabFixture f;
  TTrum& t = *f.Tram;
  t.Axles[1].Rail = 0;
  t.SetPrevAxle(1, t.Axles[1]);
  t.PrevSpeed = Mpt(30);
  t.Speed = Mpt(33);
  t.Bell = 1;
  TMidiRecorder out;
  TSounds s;
  s.Open(&out);
  platform::RandSeed = 1;
  int bells = 0;
  for (int i = 0; i < 40; ++i) {
    out.Messages.clear();
    PlayMotorSound(s, t, 1, f.City);
    EXPECT_EQ(Notes(out, 0x92), Range(31, 33));
    bells += static_cast<int>(Notes(out, 0x93).size());
  }
  EXPECT_GT(bells, 5);  // about half the ticks
  EXPECT_LT(bells, 35);

  // Onto a fast rail: the chord restarts quieter.
  out.Messages.clear();
  t.PrevSpeed = t.Speed;
  t.Axles[1].Rail = 1;
  t.Bell = 0;
  PlayMotorSound(s, t, 1, f.City);
  EXPECT_EQ(Notes(out, 0x82), Range(1, 33));
  EXPECT_EQ(Notes(out, 0x92), Range(1, 33));
  EXPECT_EQ(out.Messages.back().Data2, 30);

  // Under the speed-up: the chord off, no click, no bell.
  out.Messages.clear();
  t.Bell = 1;
  for (int i = 0; i < 10; ++i) {
    PlayJointClicks(s, t, 4);
    PlayMotorSound(s, t, 4, f.City);
  }
  for (const auto& m : out.Messages) EXPECT_EQ(m.Status, 0x82);
}

TEST(SoundCues, ClosingTheWindowSilencesTheBellToo) {
  TMidiRecorder out;
  TSounds s;
  s.Open(&out);
  out.Messages.clear();
  SilenceAllChannels(s);
  std::set<int> channels;
  for (const auto& m : out.Messages) channels.insert(m.Status);
  EXPECT_EQ(channels, (std::set<int>{0x80, 0x81, 0x82, 0x83}));
  EXPECT_EQ(out.Messages.size(), 4u * 128);
}

TEST(SoundCues, AGamesSetUpChoosesTheInstruments) {
  TCabFixture f;
  f.Tram->Axles[1].Rail = 1;  // a fast rail
  TMidiRecorder out;
  OpenGameSound(Sounds, &out, f.Tram.get(), f.City);
  EXPECT_EQ(out.Messages, (std::vector<TMessage>{{0xC0, 5, 0}, {0xC1, 127, 0}, {0xC2, 126, 0}, {0xC3, 114, 0}}));
  EXPECT_EQ(Sounds.Channel(), 2);
  EXPECT_EQ(Sounds.Velocity(2), 30);
  EXPECT_EQ(Sounds.Velocity(3), 127);
  Sounds.Close();
}

// A game may open on a tram already running: the engine sounds at its speed from the start, not
// only once the speed next changes or after a pause.
TEST(SoundCues, AGameOpenedOnARunningTramSoundsItsEngine) {
  for (const double kmh : {0.0, 40.0}) {
    TCabFixture f;
    f.Tram->Axles[1].Rail = 1;
    f.Tram->Speed = f.Tram->PrevSpeed = Mpt(kmh);
    TMidiRecorder out;
    OpenGameSound(Sounds, &out, f.Tram.get(), f.City);
    EXPECT_EQ(Notes(out, 0x92), Range(1, static_cast<int>(kmh))) << kmh;
    EXPECT_EQ(Sounds.Channel(), 2);
    Sounds.Close();
  }
}

TEST(FluidSynth, TheBellSoundsWithoutAnAudioDevice) {
  if (!std::filesystem::exists(GeneralMidiSoundFont)) GTEST_SKIP() << "no General MIDI soundfont";
  auto synth = TFluidSynthMidi::OpenOffline();
  ASSERT_NE(synth, nullptr);
  std::vector<int16_t> samples(2 * 4410);
  synth->Render(samples.data(), 4410);
  int quiet = 0;
  for (int16_t v : samples) quiet = std::max(quiet, std::abs(v));
  EXPECT_LE(quiet, 2);  // nothing plays yet (dither only)
  TSounds s;
  s.Open(synth.get());
  s.SetChannel(3);
  s.SetInstrument(114);
  s.SetVolume(127);
  s.NoteOn(120);
  synth->Render(samples.data(), 4410);
  int loud = 0;
  for (int16_t v : samples) loud = std::max(loud, std::abs(v));
  EXPECT_GT(loud, 1000);
  s.Close();
}

TEST(FluidSynth, PlayingNeedsADriverAndPrintsNothing) {
  if (!std::filesystem::exists(GeneralMidiSoundFont)) GTEST_SKIP() << "no General MIDI soundfont";
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  auto synth = TFluidSynthMidi::OpenPlaying();
  // Either a driver opened (a machine with sound) or none did and no synthesizer is kept.
  if (synth) {
    EXPECT_TRUE(synth->DriverName() == "pulseaudio" || synth->DriverName() == "alsa");
  }
  synth.reset();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TFluidSynthMidi::OpenPlaying("/nonexistent.sf2"), nullptr);
}

// Loud enough to be heard at a desktop's usual volume, never clipped: the engine at 40 km/h at its
// usual volume, and the loudest a game gets (the full chord at the loud volume, the bell and four
// joint clicks at once).
TEST(FluidSynth, TheEngineIsHeardAndTheLoudestSoundIsNotClipped) {
  if (!std::filesystem::exists(GeneralMidiSoundFont)) GTEST_SKIP() << "no General MIDI soundfont";
  auto synth = TFluidSynthMidi::OpenOffline();
  ASSERT_NE(synth, nullptr);
  TCabFixture f;
  // Peak and RMS level (dB of full scale) of a second and a half of what the cues play.
  auto play = [&](int topNote, int volume, bool everything) {
    TSounds s;
    OpenGameSound(s, synth.get(), f.Tram.get(), f.City);
    s.SetChannel(2);
    s.SetVolume(volume);
    s.GlideNotes(0, topNote);
    if (everything) {
      s.SetChannel(3);
      s.NoteOn(120);
      s.SetChannel(1);
      s.SetVolume(100);
      for (int k = 0; k < 4; ++k) s.NoteOn(60);
    }
    std::vector<int16_t> samples(2 * 22050);
    double peak = 0, sum = 0;
    for (int r = 0; r < 3; ++r) {
      synth->Render(samples.data(), 22050);
      for (int16_t v : samples) {
        peak = std::max(peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
      }
    }
    SilenceAllChannels(s);
    s.Close();
    synth->Render(samples.data(), 22050);  // the notes die away before the next case
    return std::pair{peak, 20 * std::log10(std::sqrt(sum / (3 * 2 * 22050)) / 32768)};
  };
  EXPECT_GT(play(40, 30, false).second, -50);
  const double loudest = play(127, 80, true).first;
  EXPECT_LT(loudest, 30000);
  EXPECT_GT(loudest, 8000);
}
