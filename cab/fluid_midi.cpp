#include "cab/fluid_midi.h"

#include <fcntl.h>
#include <fluidsynth.h>
#include <unistd.h>

struct TFluidSynthMidi::TImpl {
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  fluid_audio_driver_t* AudioDriver = nullptr;
};

namespace {

// The library's own messages (and those of the sound libraries under it) stay off the terminal.
void QuietLibrary() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
}

// Standard error sent to /dev/null while a driver is tried: ALSA's library prints its failures itself.
class TQuietStderr {
 public:
  TQuietStderr() {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    Saved = dup(2);
    if (Saved >= 0) dup2(null, 2);
    close(null);
  }
  ~TQuietStderr() {
    if (Saved < 0) return;
    dup2(Saved, 2);
    close(Saved);
  }

 private:
  int Saved = -1;
};

}  // namespace

std::unique_ptr<TFluidSynthMidi> TFluidSynthMidi::OpenOffline(const std::string& soundFont, double sampleRate) {
  QuietLibrary();
  std::unique_ptr<TFluidSynthMidi> midi(new TFluidSynthMidi);
  midi->Impl = new TImpl;
  TImpl& impl = *midi->Impl;
  impl.Settings = new_fluid_settings();
  if (!impl.Settings) return nullptr;
  fluid_settings_setnum(impl.Settings, "synth.sample-rate", sampleRate);
  fluid_settings_setint(impl.Settings, "synth.polyphony", 512);
  // The synthesizer's own gain (0.2) left the engine at its usual volume near -56 dBFS, hardly heard
  // at a desktop's usual volume; three times that still keeps the loudest a game gets (the full
  // engine chord, the bell and four joint clicks at once) well below full scale.
  fluid_settings_setnum(impl.Settings, "synth.gain", 0.6);
  impl.Synth = new_fluid_synth(impl.Settings);
  if (!impl.Synth || fluid_synth_sfload(impl.Synth, soundFont.c_str(), 1) == FLUID_FAILED) return nullptr;
  return midi;
}

std::unique_ptr<TFluidSynthMidi> TFluidSynthMidi::OpenPlaying(const std::string& soundFont) {
  std::unique_ptr<TFluidSynthMidi> midi = OpenOffline(soundFont);
  if (!midi) return nullptr;
  TImpl& impl = *midi->Impl;
  for (const char* driver : {"pulseaudio", "alsa"}) {
    fluid_settings_setstr(impl.Settings, "audio.driver", driver);
    {
      TQuietStderr quiet;
      impl.AudioDriver = new_fluid_audio_driver(impl.Settings, impl.Synth);
    }
    if (impl.AudioDriver) {
      midi->Driver = driver;
      return midi;
    }
  }
  return nullptr;  // no synthesizer is kept without a driver
}

TFluidSynthMidi::~TFluidSynthMidi() {
  if (!Impl) return;
  if (Impl->AudioDriver) delete_fluid_audio_driver(Impl->AudioDriver);
  if (Impl->Synth) delete_fluid_synth(Impl->Synth);
  if (Impl->Settings) delete_fluid_settings(Impl->Settings);
  delete Impl;
}

void TFluidSynthMidi::ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
  fluid_synth_t* synth = Impl->Synth;
  const int channel = status & 15;
  // The soundfont's instruments fall silent above note 108 (the bell's note 120 on the steel drums
  // gives nothing): higher notes sound an octave or two lower, note-offs alike.
  if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90)
    while (data1 > HighestNote) data1 -= 12;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, data1); break;
    case 0x90:
      if (data2 == 0) fluid_synth_noteoff(synth, channel, data1);
      else fluid_synth_noteon(synth, channel, data1, data2);
      break;
    case 0xB0: fluid_synth_cc(synth, channel, data1, data2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, data1); break;
    default: break;
  }
}

void TFluidSynthMidi::Render(int16_t* samples, int32_t frames) {
  fluid_synth_write_s16(Impl->Synth, frames, samples, 0, 2, samples, 1, 2);
}
