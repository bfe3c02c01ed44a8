// Relay messages: topics, base64url bodies, sealing and opening.
#include "net/relay.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/text_filters.h"

using namespace tolmar;

namespace {

const std::string CODE = "WXYZ-2345";

// An empty text passes, so the length has to be checked separately, as the topic test does.
bool is_lower_hex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

// The 26 characters are the prefix of two and 24 hex digits, which stand for 12 bytes.
TEST(RelayTopic, TwentySixCharactersFromTheCodeAlone) {
  std::string topic = relay_topic(CODE);
  EXPECT_EQ(topic.size(), 26u);
  EXPECT_TRUE(topic.starts_with("tl"));
  EXPECT_TRUE(is_lower_hex(topic.substr(2)));
  EXPECT_EQ(relay_topic(CODE), topic);
  std::string near = relay_topic("WXYZ-2346");
  EXPECT_NE(near, topic);
  // Unrelated: no long common prefix of the hex digits.
  EXPECT_NE(near.substr(0, 6), topic.substr(0, 6));
  // The topic and the key come from different labels.
  Sha256Hash key = label_digest(RELAY_KEY_LABEL, CODE);
  // Twelve bytes of the key's digest give 24 digits, just as many as the topic has after its
  // prefix, so a shared label would make the two equal. The topic is part of the address asked
  // for, so it must not show a piece of the key.
  EXPECT_NE(lower_hex(std::span<const uint8_t>(key).first(12)), topic.substr(2));
}

TEST(RelayTopic, BaseAddressSetting) {
  // Cleared first, so that a value from the surrounding environment does not decide the result.
  unsetenv("TOLMAR_RELAY_URL");
  EXPECT_EQ(relay_base_url(), DEFAULT_RELAY_BASE_URL);
  setenv("TOLMAR_RELAY_URL", "https://relay.tolmar.test/", 1);
  // The slash at the end is taken off, because the subscription address adds its own before the
  // topic.
  EXPECT_EQ(relay_base_url(), "https://relay.tolmar.test");
  EXPECT_EQ(relay_subscription_url(CODE), "https://relay.tolmar.test/" + relay_topic(CODE) + "/json?since=1h");
  unsetenv("TOLMAR_RELAY_URL");
}

TEST(Base64url, GroupsWithoutPadding) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The lengths 0 to 6 cover each possible remainder by three. The last entry splits into the
  // values 62, 63, 62, 63 and so shows both characters in which this alphabet differs from plain
  // base64.
  const Case cases[] = {{"", ""},         {"f", "Zg"},         {"fo", "Zm8"},          {"foo", "Zm9v"},
                        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"}};
  for (const Case& c : cases) {
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(base64url_encode(bytes), c.text);
    // Decoding takes two steps, characters to 6-bit values and values to bytes, and either can
    // refuse.
    auto values = base64url_decode(c.text);
    ASSERT_TRUE(values);
    auto back = base64url_bytes(*values);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), c.bytes);
  }
  for (char bad : {'=', '+', '/', ' ', '\n', '.'}) EXPECT_FALSE(base64url_value(bad)) << bad;
  EXPECT_EQ(base64url_value('A'), 0);
  EXPECT_EQ(base64url_value('a'), 26);
  EXPECT_EQ(base64url_value('9'), 61);
  // A last group of one value makes no byte; unused low bits are ignored.
  EXPECT_FALSE(base64url_bytes(std::vector<uint8_t>{1, 2, 3, 4, 5}));
  // "Zg" is the proper form of "f"; "Zh" differs from it only in the four low bits that belong to
  // no byte.
  auto ignored = base64url_bytes(*base64url_decode("Zh"));
  ASSERT_TRUE(ignored);
  EXPECT_EQ(*ignored, std::vector<uint8_t>{'f'});
}

TEST(RelaySeal, BodyLengthsFollowTheText) {
  AeadNonce nonce{};
  for (size_t n : {0, 1, 2, 3, 4, 5, 100, 101}) {
    std::string body = seal_relay_message(CODE, std::string(n, 'x'), nonce);
    // The nonce and the tag take 28 bytes whatever the text. One byte left over after groups of
    // three needs 2 characters and two bytes need 3, so an empty text gives 9 * 4 + 2 = 38.
    size_t total = 28 + n;
    size_t extra[3] = {0, 2, 3};
    EXPECT_EQ(body.size(), 4 * (total / 3) + extra[total % 3]) << n;
  }
  EXPECT_EQ(seal_relay_message(CODE, "", nonce).size(), 38u);
}

TEST(RelaySeal, OpensOnlyUnderItsCodeAndWhole) {
  std::string text = "host HOSTY 203.0.113.5:23513 [2001:db8::7]:23513";
  // With no nonce passed in, sealing the same text twice gives two different bodies, and both
  // open.
  std::string a = seal_relay_message(CODE, text);
  std::string b = seal_relay_message(CODE, text);
  EXPECT_NE(a, b);
  EXPECT_EQ(open_relay_message(CODE, a), text);
  EXPECT_EQ(open_relay_message(CODE, b), text);
  // White space around a body is ignored, but a space inside it, tried further down, is refused.
  EXPECT_EQ(open_relay_message(CODE, " \n" + a + "\r\n "), text);
  EXPECT_FALSE(open_relay_message("WXYZ-2346", a));
  for (size_t at = 0; at < a.size(); ++at) {
    std::string changed = a;
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    // The last character's low bits may be unused; flipping them to A/B
    // alone can leave the bytes as they were.
    auto opened = open_relay_message(CODE, changed);
    // The text has 48 bytes, so 76 are sealed, which is 25 groups and one byte. The last of the
    // 102 characters then carries only two bits that matter, and a change there may go unnoticed.
    if (opened) EXPECT_EQ(at, a.size() - 1);
  }
  EXPECT_FALSE(open_relay_message(CODE, a + "="));
  EXPECT_FALSE(open_relay_message(CODE, a.substr(0, 10) + "+" + a.substr(11)));
  EXPECT_FALSE(open_relay_message(CODE, a.substr(0, 10) + "/" + a.substr(11)));
  EXPECT_FALSE(open_relay_message(CODE, a.substr(0, 10) + " " + a.substr(10)));
  EXPECT_FALSE(open_relay_message(CODE, ""));
  // 27 bytes are 36 characters: too short for a nonce and a tag.
  EXPECT_FALSE(open_relay_message(CODE, seal_relay_message(CODE, "").substr(0, 36)));
  // Leaves 101 characters and so a last group of one, which makes no byte.
  EXPECT_FALSE(open_relay_message(CODE, a.substr(0, a.size() - 1)));
}

TEST(RelaySeal, TextThatIsNotUtf8DoesNotOpen) {
  // Sealing takes the bytes as they are; the check for UTF-8 is made on opening.
  std::string body = seal_relay_message(CODE, "host \xff\xfe");
  EXPECT_FALSE(open_relay_message(CODE, body));
  // An empty text opens as an empty string, which must stay distinct from a failure.
  EXPECT_EQ(open_relay_message(CODE, seal_relay_message(CODE, "")), "");
}
