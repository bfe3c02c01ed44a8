#pragma once
// Bringing sound up: the output device, the mixer, and a 32-bit float output
// stream whose audio thread renders the mixer block by block. The stream
// comes from an output backend: SDL's audio for the program
// (audio_sdl.cpp), a hand-pulled twin for tests (audio_manual.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/result.h"
#include "sound/mixer_state.h"

namespace tolmar {

// Starts audio once per process: true when it is on (now or from an earlier
// call), false when it could not be started (audio stays off and a later
// call tries again). Main thread.
bool init_audio_output();

// The names of the output devices in the system's order, for the
// launcher's choice of "OutputDevice"; empty when they cannot be listed.
std::vector<std::string> list_output_devices();
// The name of the device at the index, or none when it cannot be read.
std::optional<std::string> output_device_name(size_t device);

// Prints an error that the backend reports on a running stream.
void audio_stream_error_callback(const std::string& error);

struct StreamConfig {
  uint32_t channels = 2;
  double rate = 48000.0;
};

enum class SampleFormat : uint8_t { Float32, Other };

// One block the stream asks for: `values` interleaved samples.
struct OutputBlock {
  SampleFormat format;
  void* data;
  size_t values;
};

// What the stream's data callback holds for the life of the stream.
struct StreamContext {
  std::shared_ptr<AudioMixer> mixer;
  uint32_t channels = 0;
};

// The data callback: renders the mixer into the block. A block in any other
// sample format than the one the stream was opened for is a fatal error.
void audio_data_callback(StreamContext& context, const OutputBlock& block);

// A device is its index in the backend's list; none is the default device.
using OutputDevice = std::optional<size_t>;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Each device's name (none when unreadable); none when they cannot be listed.
  virtual std::optional<std::vector<std::optional<std::string>>> output_devices() = 0;
  virtual bool has_default_device() = 0;
  // The device's own channel count and rate; none when it has no output
  // configuration.
  virtual std::optional<StreamConfig> default_config(OutputDevice device) = 0;
  // Builds the stream, not yet running, with 32-bit float samples; the
  // context stays valid for the life of the process. Answers the
  // configuration the stream really runs with, or the backend's error text.
  virtual Result<StreamConfig> build_stream(OutputDevice device, StreamConfig config, StreamContext* context) = 0;
  // Starts the built stream; it runs until the process ends.
  virtual void start_stream() = 0;
};

// The backend that start-up and the device list use; SDL's unless one was
// set. Set it before the first start.
void set_audio_backend(std::unique_ptr<AudioBackend> backend);
std::unique_ptr<AudioBackend> make_sdl_audio_backend();

// Tests only: forgets the mixer, the stream's context and the backend, so
// that the next start begins afresh (audio is off again).
void reset_audio_output_for_tests();

}  // namespace tolmar
