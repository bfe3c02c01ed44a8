// tolmar_musicbench: renders each song of an archive on the FM song player
// and, as the baseline measured in the same run, the bare chip emulator
// over as many frames; prints both times, the player's speed as a multiple
// of real time, and the player's time as a ratio to the chip's.
//
//   tolmar_musicbench [ARCHIVE [SECONDS]]     (TOLMAR.GRP and 30 by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/grp.h"
#include "sound/fm_player.h"
#include "sound/opl_chip.h"
#include "sound/timbre.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t RATE = 44100;
constexpr size_t BLOCK = 1024;  // a typical output block

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double time_player(tolmar::FmSongPlayer& player, size_t frames) {
  std::vector<float> left(BLOCK), right(BLOCK);
  auto start = Clock::now();
  for (size_t done = 0; done < frames; done += BLOCK) player.render(left.data(), right.data(), BLOCK);
  return seconds_since(start);
}

double time_chip(size_t frames) {
  std::unique_ptr<tolmar::OplChip> chip = tolmar::make_opl3_chip();
  chip->reset(RATE);
  int64_t sum = 0;  // keeps the frames from being optimised away
  auto start = Clock::now();
  for (size_t i = 0; i < frames; ++i) sum += chip->generate().left;
  double took = seconds_since(start);
  if (sum == 1) std::puts("");
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "TOLMAR.GRP";
  double seconds = argc > 2 ? std::atof(argv[2]) : 30.0;
  auto archive = tolmar::open_group_archive(path);
  if (!archive) {
    std::fprintf(stderr, "tolmar_musicbench: %s\n", archive.error().text.c_str());
    return 1;
  }
  auto bank = tolmar::group_archive_lookup(archive.value(), "TLMTIMBR.TMB");
  if (!bank) {
    std::fprintf(stderr, "tolmar_musicbench: no TLMTIMBR.TMB\n");
    return 1;
  }
  tolmar::store_timbre_bank(bank->data(), bank->size());
  size_t frames = static_cast<size_t>(seconds * RATE);
  for (const std::string& name : archive.value().names) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".MID") continue;
    auto song = tolmar::group_archive_lookup(archive.value(), name);
    auto player = tolmar::create_fm_song_player(song->data(), song->size(), RATE, true);
    if (!player) continue;
    double took = time_player(*player.value(), frames);
    double chip = time_chip(frames);
    std::printf("%-12s %.0f s of music: player %.3f s (%.0fx real time), chip alone %.3f s, ratio %.2f\n",
                name.c_str(), seconds, took, seconds / took, chip, took / chip);
  }
  return 0;
}
