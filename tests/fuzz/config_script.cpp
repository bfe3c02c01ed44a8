// Configuration scripts read from a file, as the setup module reads
// "TOLMAR.CFG". The same bytes from a file and from memory give the same
// script; every section and key listed reads back; word reads stay inside
// their destinations, cut on a character boundary; and a stored script
// reads back as the same sections, keys and values.
#include <cstring>

#include "fuzz_support.h"
#include "runtime/script.h"
#include "runtime/utf8.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr int32_t ITEMS_CHECKED = 128;
constexpr int32_t WORD_ROOM = 7;

// Everything reachable through the public calls, as one text.
std::string dump(int32_t h) {
  std::string out;
  for (int32_t s = 0; s < ini_count_sections(h); ++s) {
    const char* section = ini_section_at(h, s);
    FUZZ_CHECK(section != nullptr);
    out += "[" + std::string(section) + "]\n";
    for (int32_t e = 0; e < ini_count_entries(h, section); ++e) {
      const char* key = ini_entry_key_at(h, section, e);
      FUZZ_CHECK(key != nullptr);
      const char* raw = ini_read_raw(h, section, key);
      FUZZ_CHECK(raw != nullptr);
      out += std::string(key) + "=" + raw + "\n";
    }
  }
  return out;
}

void check_word_reads(int32_t h) {
  for (int32_t s = 0; s < std::min(ini_count_sections(h), ITEMS_CHECKED); ++s) {
    const char* section = ini_section_at(h, s);
    for (int32_t e = 0; e < std::min(ini_count_entries(h, section), ITEMS_CHECKED); ++e) {
      const char* key = ini_entry_key_at(h, section, e);
      char one[WORD_ROOM + 1], two[WORD_ROOM + 1];
      std::memset(one, 'x', sizeof one);
      std::memset(two, 'x', sizeof two);
      ini_read_two_texts(h, section, key, one, WORD_ROOM, two, WORD_ROOM);
      FUZZ_CHECK(one[WORD_ROOM] == 'x' && two[WORD_ROOM] == 'x');
      FUZZ_CHECK(std::memchr(one, 0, WORD_ROOM) && std::memchr(two, 0, WORD_ROOM));
      FUZZ_CHECK(is_valid_utf8(one) && is_valid_utf8(two));
      int32_t number = 12345;
      int32_t got = ini_read_int(h, section, key, &number);
      FUZZ_CHECK(got == 0 || (got == 1 && number == 12345));
      int32_t flag = 0;
      got = ini_read_flag(h, section, key, &flag);
      FUZZ_CHECK(got == 1 || got == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_file("fuzz.ini", std::span(data, size));
  const int32_t from_file = ini_open_file("fuzz.ini");
  FUZZ_CHECK(from_file >= 0);
  const int32_t from_text = ini_from_text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  const std::string script = dump(from_file);
  FUZZ_CHECK(dump(from_text) == script);
  check_word_reads(from_file);
  ini_store_file(from_file, "stored.ini");
  const int32_t stored = ini_open_file("stored.ini");
  FUZZ_CHECK(stored >= 0 && dump(stored) == script);
  for (int32_t h : {from_file, from_text, stored}) ini_release(h);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_text("setup",
                 "[Setup]\nSetupVersion = \"1.3D\"\n[Screen Setup]\nScreenWidth = 640\nScreenGamma = 0x1F\n"
                 "; comment\n// comment\n[KeyDefinitions]\nFire = \"LCtrl\" \"RCtrl\"\nCrouch = \"C\" \"\"\n");
  seeds.add_text("odd", "x=1\r\n[ A ]\r\nk == v\r\n[a\r\nK=\xC2\xA0 -2147483648 \xE3\x80\x80\n[]\n=\n[B\nn=+0x\n");
}
