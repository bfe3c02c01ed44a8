#include "sound/audio_output.h"

#include <atomic>
#include <cstdio>
#include <string_view>

#include "runtime/config.h"
#include "runtime/util.h"
#include "sound/mix.h"
#include "sound/soundfont.h"

namespace tolmar {

namespace {

// Non-zero until the start-up has published the mixer; then 0 for good.
std::atomic<uint32_t> AUDIO_DISABLED{1};
// Written once, before AUDIO_DISABLED turns 0; read only after seeing 0.
std::shared_ptr<AudioMixer> AUDIO_MIXER;
// The running stream's callback state. Never freed: the stream's thread
// uses it until the process ends, after every destructor has run.
StreamContext* STREAM_CONTEXT = nullptr;
std::unique_ptr<AudioBackend> BACKEND;

AudioBackend& backend() {
  if (!BACKEND) BACKEND = make_sdl_audio_backend();
  return *BACKEND;
}

// [Sound Setup] "OutputDevice", without the double quotes at its ends.
std::string configured_output_device() {
  std::string name = config_get(config_load(), "Sound Setup", "OutputDevice").value_or("");
  std::string_view text = name;
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  return std::string(text);
}

// The first device named exactly `wanted`, else the default device.
Result<OutputDevice> choose_output_device(AudioBackend& out, const std::string& wanted) {
  if (!wanted.empty()) {
    if (auto devices = out.output_devices())
      for (size_t i = 0; i < devices->size(); ++i)
        if ((*devices)[i] == wanted) return OutputDevice{i};
  }
  if (!out.has_default_device()) return Error{"no output device"};
  return OutputDevice{};
}

bool usable(const std::optional<StreamConfig>& config) {
  return config && config->channels > 0 && config->rate > 0.0;
}

void publish_mixer(std::shared_ptr<AudioMixer> mixer, StreamContext* context) {
  STREAM_CONTEXT = context;
  AUDIO_MIXER = std::move(mixer);
  AUDIO_DISABLED.store(0, std::memory_order_release);
}

}  // namespace

AudioMixer* active_mixer() {
  if (AUDIO_DISABLED.load(std::memory_order_acquire) != 0) return nullptr;
  return AUDIO_MIXER.get();
}

bool init_audio_output() {
  if (AUDIO_DISABLED.load(std::memory_order_acquire) == 0) return true;
  AudioBackend& out = backend();
  Result<OutputDevice> device = choose_output_device(out, configured_output_device());
  if (!device) {
    std::fprintf(stderr, "audio: no output device\n");
    return false;
  }
  std::optional<StreamConfig> config = out.default_config(device.value());
  if (!usable(config)) return false;
  auto mixer = std::make_shared<AudioMixer>();
  mixer->soundfont = find_soundfont(config->rate);
  mixer->output_rate = config->rate;
  auto* context = new StreamContext{mixer, config->channels};
  Result<StreamConfig> built = out.build_stream(device.value(), *config, context);
  if (!built || !usable(built.value())) {
    std::fprintf(stderr, "audio: cannot open stream: %s\n",
                 built ? "no usable stream configuration" : built.error().text.c_str());
    delete context;
    return false;
  }
  // The callback is not running yet: the stream's own figures are safe to set.
  mixer->output_rate = built.value().rate;
  // A device that chose its own rate gets the synthesizer at that rate.
  mixer->soundfont = soundfont_at_rate(std::move(mixer->soundfont), mixer->output_rate);
  context->channels = built.value().channels;
  publish_mixer(std::move(mixer), context);
  out.start_stream();
  return true;
}

std::vector<std::string> list_output_devices() {
  std::vector<std::string> names;
  if (auto devices = backend().output_devices())
    for (const std::optional<std::string>& name : *devices)
      if (name) names.push_back(*name);
  return names;
}

std::optional<std::string> output_device_name(size_t device) {
  auto devices = backend().output_devices();
  if (!devices || device >= devices->size()) return std::nullopt;
  return (*devices)[device];
}

void audio_stream_error_callback(const std::string& error) {
  std::fprintf(stderr, "audio stream error: %s\n", error.c_str());
}

void audio_data_callback(StreamContext& context, const OutputBlock& block) {
  if (block.format != SampleFormat::Float32) fatal_exit("audio: the output stream asked for samples that are not 32-bit float");
  mix_output_block(*context.mixer, static_cast<float*>(block.data), block.values, context.channels);
}

void set_audio_backend(std::unique_ptr<AudioBackend> out) { BACKEND = std::move(out); }

void reset_audio_output_for_tests() {
  AUDIO_DISABLED.store(1, std::memory_order_release);
  BACKEND.reset();
  AUDIO_MIXER.reset();
  delete STREAM_CONTEXT;
  STREAM_CONTEXT = nullptr;
}

}  // namespace tolmar
