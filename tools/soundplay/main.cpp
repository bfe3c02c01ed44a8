// tolmar_soundplay: plays one sound file through the sound interface.
//
//   tolmar_soundplay --devices
//   tolmar_soundplay [--cents C] [--place ANGLE DISTANCE] [--volumes LEFT RIGHT]
//                    [--effects LEVEL] [--swap] [--loop SECONDS] FILE
//   tolmar_soundplay --song MIDIFILE [--timbres BANKFILE] [--seconds SECONDS]
//
// The output device is the one "TOLMAR.CFG" in the current folder names, as
// in the game, and so is the music style. Exit code 0 when the sound played
// to its end (or looped for its time) or the song played for its time, 1
// when it could not be played, 2 for a bad command line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sound/audio_output.h"
#include "sound/decode.h"
#include "sound/mixer.h"

namespace {

using namespace tolmar;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string file;
  int32_t cents = 0;
  std::optional<std::pair<int32_t, int32_t>> place;  // angle, distance
  int32_t left = 255;
  int32_t right = 255;
  std::optional<int32_t> effects;
  bool swap = false;
  std::optional<double> loop_seconds;
  std::string song;
  std::string timbres;
  double song_seconds = 3.0;
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    int values = a == "--place" || a == "--volumes" ? 2 : a == "--swap" || !a.starts_with("--") ? 0 : 1;
    if (i + values >= argc) return std::nullopt;
    auto number = [&](int ahead) { return std::atoi(argv[i + ahead]); };
    if (a == "--cents") o.cents = number(1);
    else if (a == "--place") o.place = {{number(1), number(2)}};
    else if (a == "--volumes") o.left = number(1), o.right = number(2);
    else if (a == "--effects") o.effects = number(1);
    else if (a == "--loop") o.loop_seconds = std::atof(argv[i + 1]);
    else if (a == "--swap") o.swap = true;
    else if (a == "--song") o.song = argv[i + 1];
    else if (a == "--timbres") o.timbres = argv[i + 1];
    else if (a == "--seconds") o.song_seconds = std::atof(argv[i + 1]);
    else if (values == 0 && o.file.empty()) o.file = a;
    else return std::nullopt;
    i += values;
  }
  if (o.file.empty() == o.song.empty()) return std::nullopt;
  return o;
}

bool DONE = false;
void on_done(uint32_t value) { DONE = true; }

int32_t start_voice(const Options& o, const std::vector<uint8_t>& data) {
  if (o.loop_seconds)
    return mixer_loop_wav_at_distance(data.data(), data.size(), 0, 0, o.cents, o.place ? o.place->second : 0, 0, 0,
                                      0, 1);
  if (o.place)
    return mixer_start_wav_placed(data.data(), data.size(), o.cents, o.place->first, o.place->second, 0, 1);
  return mixer_start_wav_with_volumes(data.data(), data.size(), o.cents, 0, o.left, o.right, 0, 1);
}

// Hands finished voices back as the game's idle routine does, until the
// voice is done or the time is up.
void wait_for_voice(double seconds) {
  auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (!DONE && Clock::now() < end) {
    deliver_finished_voices();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "%s: cannot read\n", path.c_str());
    return std::nullopt;
  }
  return data;
}

// Starts the song as the game does, with the timbre bank when one is given,
// and lets it play for its time.
int play_song(const Options& o) {
  std::optional<std::vector<uint8_t>> song = read_file(o.song);
  std::optional<std::vector<uint8_t>> bank = o.timbres.empty() ? std::vector<uint8_t>{} : read_file(o.timbres);
  if (!song || !bank) return 1;
  if (!o.timbres.empty()) mixer_take_timbres(bank->data(), bank->size());
  mixer_open_effects(0, 32, 2, 16, 0);
  int32_t started = mixer_begin_song(song->data(), song->size(), 1);
  std::printf("song %d\n", started);
  std::fflush(stdout);
  if (started != 0) return 1;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.song_seconds));
  return 0;
}

int play(const Options& o) {
  if (!o.song.empty()) return play_song(o);
  std::optional<std::vector<uint8_t>> file = read_file(o.file);
  if (!file) return 1;
  const std::vector<uint8_t>& data = *file;
  Result<DecodedSound> sound = decode_sound(data.data(), data.size());
  if (!sound) {
    std::printf("%s: %s\n", o.file.c_str(), sound.error().text.c_str());
    return 1;
  }
  double seconds = double(sound.value().samples.size()) / sound.value().rate;
  std::printf("%s: %.0f Hz, %zu samples\n", o.file.c_str(), sound.value().rate, sound.value().samples.size());
  mixer_open_effects(0, 32, 2, 16, 0);
  mixer_register_done_hook(on_done);
  if (o.effects) mixer_set_effects_level(*o.effects);
  mixer_set_swap_stereo(o.swap ? 1 : 0);
  int32_t handle = start_voice(o, data);
  std::printf("voice %d\n", handle);
  std::fflush(stdout);
  if (handle < 0) return 1;
  if (o.loop_seconds) {
    wait_for_voice(*o.loop_seconds);
    mixer_drop_voice(handle);
  } else {
    wait_for_voice(seconds / pitch_factor_for_cents(o.cents) + 5.0);
  }
  std::printf(DONE ? "done\n" : "not done\n");
  // Lets the stream play out the blocks it has mixed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return DONE ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--devices") {
    for (const std::string& name : list_output_devices()) std::printf("%s\n", name.c_str());
    return 0;
  }
  std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: tolmar_soundplay [--cents C] [--place ANGLE DISTANCE] [--volumes LEFT RIGHT]\n"
                 "                        [--effects LEVEL] [--swap] [--loop SECONDS] FILE\n"
                 "       tolmar_soundplay --song MIDIFILE [--timbres BANKFILE] [--seconds SECONDS]\n"
                 "       tolmar_soundplay --devices\n");
    return 2;
  }
  return play(*options);
}
