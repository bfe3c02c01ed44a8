/*
 * Renders one song straight into a WAV file. The timbre bank is stored before the song player is
 * created, because a player copies the shared bank at creation. The frame count is settled next,
 * since the header goes out first and already holds the final sizes; blocks of rendered floats
 * then follow as interleaved 16-bit samples. The output goes to a side file that takes the real
 * name only after it has closed without an error.
 */
#include "sound/render_music.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sound/fm_player.h"
#include "sound/timbre.h"

namespace tolmar {

namespace {

constexpr char TIMBRE_BANK_MEMBER[] = "TLMTIMBR.TMB";
constexpr uint32_t BYTES_PER_FRAME = 4;
// The RIFF size field holds data + 36 in 32 bits, so the samples may take 4,294,967,259 bytes at
// most: 1,073,741,814 frames, about 6.76 hours at 44,100 Hz.
constexpr uint64_t MAX_WAV_FRAMES = (0xFFFFFFFFull - 36) / BYTES_PER_FRAME;
// The song is rendered and written a block at a time; the file is the same
// as one rendered whole.
constexpr size_t RENDER_BLOCK = 65536;

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  // Low byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_text(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + 4); }

Error write_error(const std::string& output) {
  // A stream can fail without setting errno; EIO then stands in, so the message never describes
  // success.
  return Error{"cannot write " + output + ": " + std::strerror(errno ? errno : EIO)};
}

// Renders into a temporary file beside the output and renames it over the
// output, so a failed write leaves no half file.
Status write_song(FmSongPlayer& player, uint32_t frames, const std::string& output) {
  std::string partial = output + ".part";
  std::error_code ec;
  std::filesystem::remove(partial, ec);
  // Cleared so that write_error does not report a code left by an earlier call, such as the
  // removal of a side file that was not there.
  errno = 0;
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  if (!out) return write_error(output);
  std::vector<uint8_t> bytes = wav_header(frames);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::vector<float> left(RENDER_BLOCK), right(RENDER_BLOCK);
  // A failed write ends the loop early; the stream keeps its fail state, so the check after the
  // close still sees it.
  for (uint32_t done = 0; out && done < frames;) {
    size_t n = std::min<size_t>(RENDER_BLOCK, frames - done);
    render_fm_song(player, left.data(), right.data(), n);
    bytes.clear();
    for (size_t i = 0; i < n; ++i) {
      put_le(bytes, static_cast<uint16_t>(pcm16_sample(left[i])), 2);
      put_le(bytes, static_cast<uint16_t>(pcm16_sample(right[i])), 2);
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    done += static_cast<uint32_t>(n);
  }
  // Closing flushes what is still buffered, so a full disk may show only here: test the stream
  // after this and before the rename.
  out.close();
  if (!out) {
    // The message is built before the removal, which could change errno.
    Error error = write_error(output);
    std::filesystem::remove(partial, ec);
    return error;
  }
  std::filesystem::rename(partial, output, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    return Error{"cannot write " + output + ": " + ec.message()};
  }
  return ok_status();
}

}  // namespace

uint64_t render_frames(double seconds) {
  if (!(seconds > 0.0)) return 0;
  double frames = std::floor(seconds * RENDER_RATE);
  // Converting a double beyond the range of uint64_t is undefined, so huge lengths and infinity
  // saturate just below 2^64 (about 1.84e19).
  return frames >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(frames);
}

std::vector<uint8_t> wav_header(uint32_t frames) {
  // The caller's MAX_WAV_FRAMES check keeps this product and the + 36 below from wrapping.
  uint32_t data = frames * BYTES_PER_FRAME;
  std::vector<uint8_t> h;
  put_text(h, "RIFF");
  put_le(h, data + 36, 4);
  put_text(h, "WAVE");
  put_text(h, "fmt ");
  put_le(h, 16, 4);
  put_le(h, 1, 2);  // PCM
  put_le(h, 2, 2);  // channels
  put_le(h, RENDER_RATE, 4);
  put_le(h, RENDER_RATE * BYTES_PER_FRAME, 4);
  put_le(h, BYTES_PER_FRAME, 2);
  put_le(h, 16, 2);
  put_text(h, "data");
  put_le(h, data, 4);
  return h;
}

int16_t pcm16_sample(float sample) {
  // std::clamp lets NaN through, and casting NaN to an integer is undefined.
  if (std::isnan(sample)) return 0;
  // 1.5 scales to 49150.5 and is held at 32767; 0.5 scales to 16383.5 and loses its fraction,
  // giving 16383.
  return static_cast<int16_t>(std::clamp(sample * 32767.0f, -32768.0f, 32767.0f));
}

Status render_song_to_wav(GroupArchive archive, const std::string& song, const std::string& output, double seconds) {
  std::optional<std::span<const uint8_t>> bank = group_archive_lookup(archive, TIMBRE_BANK_MEMBER);
  if (!bank) return Error{"no TLMTIMBR.TMB"};
  store_timbre_bank(bank->data(), bank->size());
  std::optional<std::span<const uint8_t>> midi = group_archive_lookup(archive, song);
  if (!midi) return Error{"no such song"};
  Result<std::unique_ptr<FmSongPlayer>> player = create_fm_song_player(midi->data(), midi->size(), RENDER_RATE, false);
  if (!player) return Error{"not a MIDI file"};
  uint64_t frames = render_frames(seconds);
  // Tested before the count is narrowed to 32 bits and before a file is opened, so an overlong
  // request leaves an existing output untouched.
  if (frames > MAX_WAV_FRAMES) return Error{"too many seconds for a WAV file"};
  return write_song(*player.value(), static_cast<uint32_t>(frames), output);
}

}  // namespace tolmar
