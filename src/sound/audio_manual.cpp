/*
 * Keeps what build_stream is given and uses it on demand: pull fills an interleaved block through
 * audio_data_callback on the caller's own thread, and gives samples only after both a successful
 * build and start_stream.
 */
#include "sound/audio_manual.h"

namespace tolmar {

std::optional<std::vector<std::optional<std::string>>> ManualAudioBackend::output_devices() {
  ++device_list_reads_;
  return setup_.devices;
}

std::optional<StreamConfig> ManualAudioBackend::default_config(OutputDevice device) { return setup_.config; }

Result<StreamConfig> ManualAudioBackend::build_stream(OutputDevice device, StreamConfig config,
                                                      StreamContext* context) {
  // A refused build leaves the context, device and channel count of an earlier one as they were.
  if (setup_.build_error) return Error{*setup_.build_error};
  context_ = context;
  opened_ = device;
  channels_ = config.channels;
  return config;
}

std::vector<float> ManualAudioBackend::pull(size_t frames, SampleFormat format) {
  if (!started_ || !context_) return {};
  std::vector<float> block(frames * channels_, 0.5f);  // not silence: the callback must clear it
  audio_data_callback(*context_, {format, block.data(), block.size()});
  return block;
}

}  // namespace tolmar
