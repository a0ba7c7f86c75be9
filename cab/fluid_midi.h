// MIDI short messages played by a software synthesizer with the General MIDI soundfont. With an
// audio driver it plays to the sound server or the sound card; without one (tests) the caller
// renders its samples. It never prints to the terminal.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "cab/sounds.h"

constexpr const char* GeneralMidiSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class TFluidSynthMidi : public TMidiOut {
 public:
  // A synthesizer playing through the first audio driver that opens (PulseAudio, then ALSA); null
  // when the soundfont does not load or no driver opens: the game then runs silent.
  static std::unique_ptr<TFluidSynthMidi> OpenPlaying(const std::string& soundFont = GeneralMidiSoundFont);
  // A synthesizer without a driver whose samples the caller renders; null without the soundfont.
  static std::unique_ptr<TFluidSynthMidi> OpenOffline(const std::string& soundFont = GeneralMidiSoundFont,
                                                      double sampleRate = 44100);
  ~TFluidSynthMidi() override;

  void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
  // Interleaved stereo samples, frames of two.
  void Render(int16_t* samples, int32_t frames);
  const std::string& DriverName() const { return Driver; }
  static constexpr uint8_t HighestNote = 108;  // the highest note the soundfont sounds everywhere

 private:
  TFluidSynthMidi() = default;
  struct TImpl;
  TImpl* Impl = nullptr;
  std::string Driver;
};
