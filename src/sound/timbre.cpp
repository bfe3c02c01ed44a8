#include "sound/timbre.h"

#include <algorithm>
#include <mutex>

namespace tolmar {

namespace {

struct TimbreBank {
  std::mutex mutex;  // guards timbres
  std::vector<Timbre> timbres;
};

// The bank that song players copy from; the game's start-up and the song
// renderer fill it.
TimbreBank TIMBRE_BANK;

}  // namespace

std::vector<Timbre> split_timbre_bank(std::span<const uint8_t> bytes) {
  std::vector<Timbre> timbres(TIMBRE_COUNT, Timbre{});
  bytes = bytes.first(std::min(bytes.size(), TIMBRE_BANK_SIZE));
  for (size_t i = 0; i < bytes.size(); ++i) timbres[i / TIMBRE_SIZE][i % TIMBRE_SIZE] = bytes[i];
  return timbres;
}

void store_timbre_bank(const uint8_t* bank, size_t length) {
  if (!bank) return;
  std::vector<Timbre> timbres = split_timbre_bank({bank, length});
  std::lock_guard lock(TIMBRE_BANK.mutex);
  TIMBRE_BANK.timbres = std::move(timbres);
}

std::vector<Timbre> copy_timbre_bank() {
  std::lock_guard lock(TIMBRE_BANK.mutex);
  return TIMBRE_BANK.timbres;
}

void clear_timbre_bank_for_tests() {
  std::lock_guard lock(TIMBRE_BANK.mutex);
  TIMBRE_BANK.timbres.clear();
}

}  // namespace tolmar
