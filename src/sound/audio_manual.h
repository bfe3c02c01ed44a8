#pragma once
// The twin of the SDL output: a backend whose devices and failures are set
// by hand and whose stream renders only when pulled, so the whole path from
// the sound interface to the output samples runs without a device.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sound/audio_output.h"

namespace tolmar {

struct ManualOutputSetup {
  std::optional<std::vector<std::optional<std::string>>> devices = std::vector<std::optional<std::string>>{};
  bool has_default = true;
  std::optional<StreamConfig> config = StreamConfig{};
  std::optional<std::string> build_error;  // the stream cannot be built
};

class ManualAudioBackend final : public AudioBackend {
 public:
  explicit ManualAudioBackend(ManualOutputSetup setup) : setup_(std::move(setup)) {}

  std::optional<std::vector<std::optional<std::string>>> output_devices() override;
  bool has_default_device() override { return setup_.has_default; }
  std::optional<StreamConfig> default_config(OutputDevice device) override;
  Result<StreamConfig> build_stream(OutputDevice device, StreamConfig config, StreamContext* context) override;
  void start_stream() override { started_ = true; }

  // Runs the data callback once over a block of `frames` frames; an empty
  // block while no stream runs.
  std::vector<float> pull(size_t frames, SampleFormat format = SampleFormat::Float32);

  ManualOutputSetup& setup() { return setup_; }
  // The device the stream was built on (none: the default one).
  std::optional<OutputDevice> opened_device() const { return opened_; }
  int device_list_reads() const { return device_list_reads_; }

 private:
  ManualOutputSetup setup_;
  StreamContext* context_ = nullptr;
  std::optional<OutputDevice> opened_;
  uint32_t channels_ = 0;
  bool started_ = false;
  int device_list_reads_ = 0;
};

}  // namespace tolmar
