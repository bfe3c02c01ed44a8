// The sample data's sounds and songs, read back from the archive by the
// names its script gives them: a plain start of the sample episode is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/grp.h"
#include "sound/decode.h"

using namespace tolmar;

namespace {

const std::string SAMPLE_ARCHIVE = std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP";

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The words of every script line that starts with the keyword.
std::vector<std::vector<std::string>> script_lines(const GroupArchive& archive, const std::string& keyword) {
  std::vector<std::vector<std::string>> found;
  for (const char* member : {"GAME.CON", "DEFS.CON", "USER.CON"}) {
    auto bytes = group_archive_lookup(archive, member);
    if (!bytes) continue;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (!w.empty() && w[0] == keyword) found.push_back(w);
    }
  }
  return found;
}

class SampleSounds : public testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_group_archive(SAMPLE_ARCHIVE);
    ASSERT_TRUE(opened.ok()) << opened.error().text;
    archive_ = std::move(opened.value());
  }
  GroupArchive archive_;
};

// "definesound NAME FILE ...": each file is in the archive, decodes, and is
// a short sound (under four seconds; a looping hum may be as short as it likes).
TEST_F(SampleSounds, EverySoundTheScriptDefinesIsThereShortAndPlayable) {
  auto definitions = script_lines(archive_, "definesound");
  ASSERT_GE(definitions.size(), 10u);
  for (const auto& d : definitions) {
    ASSERT_GE(d.size(), 3u);
    auto bytes = group_archive_lookup(archive_, upper(d[2]));
    ASSERT_TRUE(bytes.has_value()) << d[1] << ": " << d[2] << " is not in the archive";
    auto sound = decode_sound(bytes->data(), bytes->size());
    ASSERT_TRUE(sound.ok()) << d[2];
    double seconds = static_cast<double>(sound.value().samples.size()) / sound.value().rate;
    EXPECT_GT(seconds, 0.02) << d[2];
    EXPECT_LT(seconds, 4.0) << d[2];
    float peak = 0.0f;
    for (float s : sound.value().samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f) << d[2] << " is silent";
  }
}

// "music VOLUME NAME...": every song is in the archive and small enough for
// the game's song buffer.
TEST_F(SampleSounds, EverySongTheScriptNamesFitsTheSongBuffer) {
  auto lists = script_lines(archive_, "music");
  ASSERT_FALSE(lists.empty());
  size_t songs = 0;
  for (const auto& list : lists) {
    for (size_t i = 2; i < list.size(); ++i, ++songs) {
      auto bytes = group_archive_lookup(archive_, upper(list[i]));
      ASSERT_TRUE(bytes.has_value()) << list[i] << " is not in the archive";
      EXPECT_GT(bytes->size(), 14u) << list[i];
      EXPECT_LT(bytes->size(), 72000u) << list[i];
      EXPECT_TRUE(std::string(bytes->begin(), bytes->begin() + 4) == "MThd") << list[i];
    }
  }
  EXPECT_GE(songs, 4u);
}

}  // namespace
