// The SoundFont search and its check: file names, the places and what each
// offers, SoundFonts refused for compressed samples or a broken layout,
// and the system SoundFont loaded by the synthesizer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "sound/soundfont.h"
#include "sound_files.h"
#include "temp_dir.h"

namespace tolmar {
namespace {

using namespace soundtest;
namespace fs = std::filesystem;

// The SoundFont of the system's package, which the project installs.
const std::string SYSTEM_SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The length counts the body but not the pad byte that keeps chunks on even offsets: a 5-byte body
// is stored with length 5 and takes 8 + 5 + 1 = 14 bytes. Since the result is a complete chunk, it
// can serve as part of another chunk's body.
Bytes riff_chunk(const char* id, const Bytes& body) {
  Bytes out = text_bytes(id);
  put_le(out, static_cast<uint32_t>(body.size()), 4);
  out = concat({out, body});
  if (body.size() % 2) out.push_back(0);
  return out;
}

// The list type is part of the body and so of the length: around the 72-byte smpl chunk below, the
// LIST length is 76.
Bytes list(const char* type, std::initializer_list<Bytes> chunks) { return riff_chunk("LIST", concat({text_bytes(type), concat(chunks)})); }

// A sample header is a 46-byte record whose last two bytes are the type, low byte first. The rest
// stays zero, as these tests vary only the type.
Bytes sample_header(uint16_t type) {
  Bytes h(46, 0);
  h[44] = static_cast<uint8_t>(type);
  h[45] = static_cast<uint8_t>(type >> 8);
  return h;
}

// A SoundFont's layout with the given version and sample types.
Bytes soundfont(uint16_t major, std::initializer_list<uint16_t> sample_types) {
  Bytes version;
  put_le(version, major, 2);
  put_le(version, 1, 2);
  Bytes headers;
  for (uint16_t t : sample_types) headers = concat({headers, sample_header(t)});
  // The sample headers come last in the file, so a test can damage them by trimming the end or by
  // lowering the RIFF length.
  Bytes body = concat({text_bytes("sfbk"), list("INFO", {riff_chunk("ifil", version), riff_chunk("INAM", text_bytes("test"))}),
                       list("sdta", {riff_chunk("smpl", Bytes(64, 0))}), list("pdta", {riff_chunk("shdr", headers)})});
  return riff_chunk("RIFF", body);
}

TEST(SoundFontNames, Sf2ExtensionInAnyCase) {
  // Only the last extension counts, in any case, and the file name itself needs something before
  // it. That rules out .sf2 alone, also inside a folder, and a path that ends in a slash.
  const std::pair<const char*, bool> cases[] = {
      {"music.sf2", true},  {"MUSIC.SF2", true},  {"dir/x.Sf2", true}, {"a.b.sf2", true},   {".sf2", false},
      {"dir/.sf2", false},  {"sf2", false},       {"x.sf3", false},    {"x.sf2.bak", false}, {"x.sf22", false},
      {"x.sf", false},      {"x.", false},        {"dir.sf2/", false},
  };
  for (auto [name, expected] : cases) EXPECT_EQ(is_sf2_file_name(name), expected) << name;
}

struct CheckCase {
  const char* name;
  Bytes file;
  const char* error;  // null: accepted
};

TEST(SoundFontCheck, RefusesCompressedSamplesAndBrokenFiles) {
  const Bytes whole = soundfont(2, {1});
  // Cutting 30 bytes leaves 16 of the only sample header's 46, while the chunk lengths still
  // announce all of them.
  const Bytes truncated_headers(whole.begin(), whole.end() - 30);
  Bytes wave = soundfont(2, {1});
  // Offset 8 follows the RIFF tag and its length and holds the form type, so this file differs
  // from an accepted one only in what it says it is.
  std::copy_n("WAVE", 4, wave.begin() + 8);
  // The RIFF length ends before the compressed sample's header, which the
  // file still holds: what lies past the RIFF is not read.
  Bytes riff_cut = soundfont(2, {1, 0x11});
  // With two sample headers the RIFF length is 236, which fits in its lowest byte. Taking off 46
  // gives 190, so no borrow from the next byte is needed; a larger layout could need one.
  riff_cut[4] = static_cast<uint8_t>(riff_cut[4] - 46);
  // The last list's type lies past the RIFF length.
  Bytes list_cut = concat({text_bytes("RIFF"), Bytes{12, 0, 0, 0}, text_bytes("sfbkLIST"), Bytes{4, 0, 0, 0},
                           text_bytes("INFO")});
  const CheckCase cases[] = {
      {"plain", soundfont(2, {1, 2, 4}), nullptr},
      {"version 3", soundfont(3, {1}), "compressed samples"},
      {"compressed sample", soundfont(2, {1, 0x11}), "compressed samples"},
      {"not RIFF", text_bytes("not a soundfont at all"), "not a SoundFont 2 file"},
      {"a WAVE", wave, "not a SoundFont 2 file"},
      {"cut in its sample headers", truncated_headers, "truncated SoundFont"},
      {"sample headers past the RIFF length", riff_cut, "truncated SoundFont"},
      {"list type past the RIFF length", list_cut, "truncated SoundFont"},
      {"empty", {}, "cannot read"},
  };
  testsupport::TempDir dir;
  for (const CheckCase& c : cases) {
    std::string path = dir.file("font.sf2");
    testsupport::write_file(path, c.file);
    Status status = check_soundfont_file(path);
    if (!c.error) {
      EXPECT_TRUE(status) << c.name << ": " << status.error().text;
      continue;
    }
    ASSERT_FALSE(status) << c.name;
    // The expected text is only the start of the message, so details may follow it.
    EXPECT_EQ(status.error().text.rfind(c.error, 0), 0u) << c.name << ": " << status.error().text;
  }
  EXPECT_FALSE(check_soundfont_file(dir.file("absent.sf2")));
  EXPECT_TRUE(check_soundfont_file(SYSTEM_SOUNDFONT)) << "install the project's packages";
}

TEST(SoundFontSearch, PlacesAndTheirCandidates) {
  testsupport::TempDir dir;
  testsupport::write_text(dir.file("named.bin"), "x");
  testsupport::write_text(dir.file("a.sf2"), "x");
  testsupport::write_text(dir.file("B.SF2"), "x");
  testsupport::write_text(dir.file("notes.txt"), "x");
  fs::create_directories(dir.file("inner.sf2"));
  // A place that names a file is offered as it is, whatever its extension.
  EXPECT_EQ(soundfont_candidates(dir.file("named.bin")), std::vector<std::string>{dir.file("named.bin")});
  std::vector<std::string> found = soundfont_candidates(dir.path());
  std::sort(found.begin(), found.end());
  // In a folder only names ending in .sf2 are offered, and by name alone: the folder inner.sf2 is
  // listed too. The list is sorted first because directory order is not fixed, and capitals come
  // before small letters.
  EXPECT_EQ(found, (std::vector<std::string>{dir.file("B.SF2"), dir.file("a.sf2"), dir.file("inner.sf2")}));
  EXPECT_TRUE(soundfont_candidates(dir.file("absent")).empty());

  ::setenv("TOLMAR_SOUNDFONT", dir.file("named.bin").c_str(), 1);
  std::vector<std::string> places = soundfont_search_places();
  // The size is asserted first, since the lines below index the list and take its last element.
  ASSERT_GE(places.size(), 3u);
  EXPECT_EQ(places[0], dir.file("named.bin"));
  EXPECT_EQ(places[1], ".");
  EXPECT_EQ(places.back(), "/usr/share/sounds/sf2");
  ::setenv("TOLMAR_SOUNDFONT", "\xff\xfe", 1);
  // These bytes are not valid UTF-8, so the variable is ignored and the list starts with the
  // current folder, just as when it is unset.
  EXPECT_EQ(soundfont_search_places()[0], ".");
  ::unsetenv("TOLMAR_SOUNDFONT");
  EXPECT_EQ(soundfont_search_places()[0], ".");
}

// Each test prepares its places, calls find() and looks at both the captured messages and the font
// it left. Setting the places or the environment affects the whole process.
class SoundFontFind : public testing::Test {
 protected:
  void TearDown() override {
    // This runs even when an assertion has failed, so no test's places or variable leak into the
    // next.
    set_soundfont_places_for_tests(std::nullopt);
    ::unsetenv("TOLMAR_SOUNDFONT");
  }
  std::string find(double rate = 48000) {
    // Only the search runs under the capture, so tests can compare everything it prints with one
    // exact line.
    testing::internal::CaptureStderr();
    font = find_soundfont(rate);
    return testing::internal::GetCapturedStderr();
  }
  std::shared_ptr<SoundFont> font;
};

TEST_F(SoundFontFind, CompressedOnesArePassedOver) {
  testsupport::TempDir dir;
  fs::create_directories(dir.file("fonts"));
  testsupport::write_file(dir.file("ogg.sf2"), soundfont(3, {1}));
  testsupport::write_file(dir.file("fonts/ogg.sf2"), soundfont(2, {0x11}));
  // This one has no compressed samples, but its layout has no presets either, so the search must
  // get past it as well.
  testsupport::write_file(dir.file("fonts/plain-but-empty.sf2"), soundfont(2, {1}));
  fs::create_symlink(SYSTEM_SOUNDFONT, dir.file("fonts/real.sf2"));
  set_soundfont_places_for_tests(std::vector<std::string>{dir.file("ogg.sf2"), dir.file("fonts")});
  // Exact equality also shows that the fonts passed over are not reported.
  EXPECT_EQ(find(), "music: using SoundFont " + dir.file("fonts/real.sf2") + "\n");
  EXPECT_TRUE(font);
}

TEST_F(SoundFontFind, EnvironmentFileOfAnyNameAndTheNoneLine) {
  testsupport::TempDir dir;
  fs::create_symlink(SYSTEM_SOUNDFONT, dir.file("font.bin"));
  ::setenv("TOLMAR_SOUNDFONT", dir.file("font.bin").c_str(), 1);
  EXPECT_EQ(find(44100), "music: using SoundFont " + dir.file("font.bin") + "\n");
  EXPECT_TRUE(font);
  // The same font at another rate is loaded again; at its own rate it is kept.
  EXPECT_EQ(soundfont_at_rate(font, 44100), font);
  std::shared_ptr<SoundFont> other = soundfont_at_rate(font, 22050);
  EXPECT_TRUE(other);
  EXPECT_NE(other, font);

  // The variable still names a usable font at this point, so finding none shows that the test
  // places replace the environment's as well.
  set_soundfont_places_for_tests(std::vector<std::string>{dir.file("nothing here")});
  EXPECT_EQ(find(),
            "music: no .sf2 SoundFont found (put one next to TOLMAR.GRP or set TOLMAR_SOUNDFONT); music disabled\n");
  EXPECT_FALSE(font);
}

}  // namespace
}  // namespace tolmar
