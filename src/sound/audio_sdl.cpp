// The audio output on SDL: the only file of the sound folder that speaks to
// SDL. Its audio subsystem is started on first use and kept for the process.
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "sound/audio_output.h"

namespace tolmar {

namespace {

// What SDL's callback is handed: the stream context and the sample format
// the device was opened with. Kept, like the context, for the process.
struct SdlStream {
  StreamContext* context;
  SDL_AudioFormat format;
};

void SDLCALL on_audio_block(void* userdata, Uint8* stream, int length) {
  auto* sdl = static_cast<SdlStream*>(userdata);
  SampleFormat format = sdl->format == AUDIO_F32SYS ? SampleFormat::Float32 : SampleFormat::Other;
  audio_data_callback(*sdl->context, {format, stream, static_cast<size_t>(length) / sizeof(float)});
}

// SDL tells of a lost device through its event queue; the watch sees the
// event as it is posted, whoever pumps the queue.
int SDLCALL on_device_event(void* userdata, SDL_Event* event) {
  auto device = static_cast<SDL_AudioDeviceID>(reinterpret_cast<uintptr_t>(userdata));
  if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 && event->adevice.which == device)
    audio_stream_error_callback("the audio device was removed");
  return 0;
}

bool audio_subsystem_up() {
  return SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

class SdlAudioBackend final : public AudioBackend {
 public:
  std::optional<std::vector<std::optional<std::string>>> output_devices() override {
    if (!audio_subsystem_up()) return std::nullopt;
    int count = SDL_GetNumAudioDevices(0);
    if (count < 0) return std::nullopt;
    std::vector<std::optional<std::string>> names;
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      names.push_back(name ? std::optional<std::string>(name) : std::nullopt);
    }
    return names;
  }

  bool has_default_device() override { return audio_subsystem_up(); }

  std::optional<StreamConfig> default_config(OutputDevice device) override {
    if (!audio_subsystem_up()) return std::nullopt;
    SDL_AudioSpec spec{};
    char* name = nullptr;
    int answer = device ? SDL_GetAudioDeviceSpec(static_cast<int>(*device), 0, &spec)
                        : SDL_GetDefaultAudioInfo(&name, &spec, 0);
    SDL_free(name);
    device_picks_ = answer != 0 || spec.freq <= 0 || spec.channels == 0;
    // A driver that cannot tell its device's format lets the device choose
    // it when the stream opens; the stream then runs with what it chose.
    if (device_picks_) return StreamConfig{};
    return StreamConfig{spec.channels, static_cast<double>(spec.freq)};
  }

  Result<StreamConfig> build_stream(OutputDevice device, StreamConfig config, StreamContext* context) override {
    std::string name;
    if (device) {
      const char* listed = SDL_GetAudioDeviceName(static_cast<int>(*device), 0);
      if (!listed) return Error{SDL_GetError()};
      name = listed;
    }
    auto* sdl = new SdlStream{context, AUDIO_F32SYS};
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(std::min(config.rate, double(INT32_MAX)));
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(std::min<uint32_t>(config.channels, 255));
    want.samples = 0;  // the device's own buffer size
    want.callback = on_audio_block;
    want.userdata = sdl;
    SDL_AudioSpec got{};
    int changes = device_picks_ ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0;
    device_ = SDL_OpenAudioDevice(device ? name.c_str() : nullptr, 0, &want, &got, changes);
    if (device_ == 0) {
      delete sdl;
      return Error{SDL_GetError()};
    }
    sdl->format = got.format;
    return StreamConfig{got.channels, static_cast<double>(got.freq)};
  }

  void start_stream() override {
    SDL_AddEventWatch(on_device_event, reinterpret_cast<void*>(static_cast<uintptr_t>(device_)));
    SDL_PauseAudioDevice(device_, 0);
  }

 private:
  bool device_picks_ = false;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> make_sdl_audio_backend() { return std::make_unique<SdlAudioBackend>(); }

}  // namespace tolmar
