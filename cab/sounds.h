// The sound unit: General MIDI short messages on a current channel with a velocity per channel,
// sent to an output (a synthesizer, nothing, or a test's recorder), and the cab view's cues made
// from the player tram's state: rail-joint clicks (channel 1), the engine chord (channel 2) and
// the bell (channel 3).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

class TTrum;
class TMap;

// Where MIDI short messages go.
class TMidiOut {
 public:
  virtual ~TMidiOut() = default;
  virtual void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
};

class TNullMidi : public TMidiOut {
 public:
  void ShortMessage(uint8_t, uint8_t, uint8_t) override {}
};

// Keeps every message, for tests.
class TMidiRecorder : public TMidiOut {
 public:
  struct TMessage {
    uint8_t Status, Data1, Data2;
    bool operator==(const TMessage&) const = default;
  };
  void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override {
    Messages.push_back({status, data1, data2});
  }
  std::vector<TMessage> Messages;
};

class TSounds {
 public:
  // Opens the output (which the caller keeps alive until Close): program 5 on channel 0, and
  // channel 0 current. No message is sent while no output is open.
  void Open(TMidiOut* out);
  void Close();
  bool IsOpen() const { return Out != nullptr; }

  void NoteOn(int32_t note);
  void NoteOff(int32_t note);
  void AllNotesOff();
  void SetInstrument(int32_t program);
  void SetVolume(int32_t velocity);  // clamped to 0..127
  void SetChannel(int32_t channel);
  // Notes from+1..to on when rising, to+1..from off when falling; notes are MIDI's 0..127.
  void GlideNotes(int32_t from, int32_t to);

  int32_t Channel() const { return CurrentChannel; }
  int32_t Velocity(int32_t channel) const { return Velocities[channel & 15]; }

 private:
  void Send(uint8_t status, int32_t data1, int32_t data2);
  TMidiOut* Out = nullptr;
  int32_t CurrentChannel = 0;
  std::array<uint8_t, 16> Velocities{};
};

extern TSounds Sounds;

// The tram's speed in km/h, rounded.
int32_t SpeedKmh(const TTrum& tram);

// The cues of one game tick, clicks first.
void PlayJointClicks(TSounds& sounds, const TTrum& tram, int32_t gameSpeed);
void PlayMotorSound(TSounds& sounds, const TTrum& tram, int32_t gameSpeed, const TMap& map);
// The engine chord off (pause, focus loss, accident) and on again.
void SilenceEngine(TSounds& sounds, const TTrum& tram);
void ResumeEngine(TSounds& sounds, const TTrum& tram);
// A game's set-up: the instruments and volumes of the three cue channels for the player's tram.
void OpenGameSound(TSounds& sounds, TMidiOut* out, const TTrum* player, const TMap& map);
// The cab window closes: every channel of the cues silenced.
void SilenceAllChannels(TSounds& sounds);
