// Public-address discovery: echo answers, the STUN exchange against a
// stand-in server, and the first-answer-wins slot with its generations.
#include "net/public_address.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_servers.h"
#include "net_fixture.h"
#include "private_network.h"
#include "wait_until.h"

namespace {

using namespace tolmar;
using namespace std::chrono_literals;

TEST(PublicAddress, EchoBodiesGiveOnePublicAddress) {
  struct Case {
    const char* body;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"203.0.113.7\n", "203.0.113.7"},
      {"  100.128.0.1  ", "100.128.0.1"},
      {"10.1.2.3", std::nullopt},
      {"100.72.1.9", std::nullopt},
      {"192.168.1.1", std::nullopt},
      {"0.0.0.0", std::nullopt},
      {"ip: 1.2.3.4", std::nullopt},
      {"1.2.3.4 5.6.7.8", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"001.2.3.4", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(echo_body_address(c.body), c.want) << c.body;
}

TEST(PublicAddress, EchoServiceIsAskedWithItsUserAgent) {
  // The answer carries no Content-Length, so its body runs until the connection closes.
  nettest::FakeHttpServer echo([](int fd, const std::string&) {
    nettest::write_all(fd, "HTTP/1.1 200 OK\r\n\r\n100.128.0.1\n");
  });
  EXPECT_EQ(http_echo_public_address(echo.url("/")), "100.128.0.1");
  auto requests = echo.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The line breaks on both sides make this match a whole header line, not a part of a longer one.
  EXPECT_NE(requests[0].find("\r\nUser-Agent: tolmarian\r\n"), std::string::npos);
  // The body holds a good address, so only the status can be the reason for the refusal.
  nettest::FakeHttpServer refusing([](int fd, const std::string&) {
    nettest::write_all(fd, "HTTP/1.1 503 Busy\r\n\r\n100.128.0.1");
  });
  EXPECT_FALSE(http_echo_public_address(refusing.url("/")));
}

// The answers a STUN stand-in gives, one per request, in turn.
std::vector<uint8_t> stun_answer(const std::vector<uint8_t>& request, const std::vector<uint8_t>& attributes,
                                 bool right_id = true) {
  // A success response to a Binding request: type, length of the attributes, the magic cookie,
  // then the twelve bytes of transaction id copied from the request. The length is written into
  // one byte, so the attributes must stay below 256 bytes.
  std::vector<uint8_t> a = {0x01, 0x01, 0, static_cast<uint8_t>(attributes.size()), 0x21, 0x12, 0xA4, 0x42};
  a.insert(a.end(), request.begin() + 8, request.begin() + 20);
  // Byte 8 is the first of the transaction id; changing it makes the answer belong to no request.
  if (!right_id) a[8] ^= 0xFF;
  a.insert(a.end(), attributes.begin(), attributes.end());
  return a;
}

// Both attributes carry port 23513, which is 0x5BD9; in the second one it is exclusive-or'ed with
// 0x2112 and reads 0x7ACB. The addresses differ, .9 here and .1 there, so a result tells which
// attribute was read.
const std::vector<uint8_t> MAPPED = {0, 0x01, 0, 8, 0, 1, 0x5B, 0xD9, 100, 128, 0, 9};
// 100.128.0.1 exclusive-or'ed with the cookie.
const std::vector<uint8_t> XOR_MAPPED = {0, 0x20, 0, 8, 0, 1, 0x7A, 0xCB, 100 ^ 0x21, 128 ^ 0x12, 0 ^ 0xA4, 1 ^ 0x42};
// The length says 3 but the value is padded to 4 bytes. A reader that steps by the bare length
// lands one byte early and misses the attribute that follows.
const std::vector<uint8_t> SOFTWARE = {0x80, 0x22, 0, 3, 'a', 'b', 'c', 0};

TEST(PublicAddress, StunAnswersAreReadAsTheyCome) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> attributes;  // per request; empty: silent
    std::vector<bool> right_ids;
    std::optional<std::string> want;
    int requests;
  };
  // The request counts show what the client does with each answer. A wrong id or a missing address
  // leads to a second request, as silence does, while an attribute that claims 40 bytes and has 2
  // ends the exchange after one. With both kinds of address present, the one that comes first is
  // taken.
  const Case cases[] = {
      {"xor after padding", {join(SOFTWARE, XOR_MAPPED)}, {true}, "100.128.0.1", 1},
      {"mapped before xor", {join(MAPPED, XOR_MAPPED)}, {true}, "100.128.0.9", 1},
      {"wrong id, then right", {XOR_MAPPED, XOR_MAPPED}, {false, true}, "100.128.0.1", 2},
      {"no address at all, twice", {SOFTWARE, SOFTWARE}, {true, true}, std::nullopt, 2},
      {"an attribute running past the end", {{0, 0x20, 0, 40, 0, 1}}, {true}, std::nullopt, 1},
      {"silent", {}, {}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    int turn = 0;
    nettest::FakeUdpPeer server("127.0.0.1", 3478, [&](int fd, const sockaddr_in& from, const std::vector<uint8_t>& r) {
      // A bare request is the 20-byte header alone. The check for an empty list must come before
      // the index below, since size() - 1 would wrap round on it.
      if (r.size() != 20 || c.attributes.empty()) return;
      // Further requests get the last answer again, so an unexpected extra one shows up in the
      // count and not as a read past the end.
      size_t i = std::min<size_t>(turn++, c.attributes.size() - 1);
      nettest::send_datagram(fd, from, stun_answer(r, c.attributes[i], c.right_ids[i]));
    });
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(stun_public_address({"127.0.0.1:3478"}), c.want) << c.what;
    // The client has sent all it sends; the server's thread may still be
    // reading it.
    testsupport::wait_until([&] { return server.received() >= c.requests; }, 10s);
    // The wait ends as soon as the expected number is reached; the comparison then also catches a
    // count above it.
    EXPECT_EQ(server.received(), c.requests) << c.what;
  }
}

TEST(PublicAddress, StunGoesOnToTheNextServerButNotAfterABrokenAnswer) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  nettest::FakeUdpPeer second("127.0.0.1", 3479, [&](int fd, const sockaddr_in& from, const std::vector<uint8_t>& r) {
    nettest::send_datagram(fd, from, stun_answer(r, XOR_MAPPED));
  });
  // An impostor answering with the right id from elsewhere is not heard.
  nettest::FakeUdpPeer first("127.0.0.1", 3478, [&](int, const sockaddr_in& from, const std::vector<uint8_t>& r) {
    // A fresh socket sends from another port, so only a check of the sender's address can tell
    // this answer from a real one. If it were heard, the result would be 100.128.0.9.
    int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    nettest::send_datagram(other, from, stun_answer(r, MAPPED));
    ::close(other);
  });
  // The entry without a port is passed over. The first server is asked twice, its answers from
  // elsewhere going unheard, and then the next one gets its turn.
  EXPECT_EQ(stun_public_address({"no-port", "127.0.0.1:3478", "127.0.0.1:3479"}), "100.128.0.1");
  EXPECT_EQ(first.received(), 2);
  // The header announces an attribute of 40 bytes and nothing follows. Such an answer ends the
  // whole search, so the count of the working server must not move.
  nettest::FakeUdpPeer broken("127.0.0.1", 3480, [&](int fd, const sockaddr_in& from, const std::vector<uint8_t>& r) {
    nettest::send_datagram(fd, from, stun_answer(r, {0, 0x20, 0, 40}));
  });
  int before = second.received();
  EXPECT_FALSE(stun_public_address({"127.0.0.1:3480", "127.0.0.1:3479"}));
  EXPECT_EQ(second.received(), before);
}

// Providers without endpoints, in a network of their own: nothing is asked.
void no_endpoints() {
  // A fatal failure leaves only the function it happens in, which is why the tests wrap their call
  // of this helper in the same macro again.
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  setenv("TOLMAR_ADDRESS_STUN", "", 1);
  setenv("TOLMAR_ECHO_URLS", "", 1);
}

TEST(PublicAddress, TheFirstAnswerOfTheCurrentGenerationWins) {
  ASSERT_NO_FATAL_FAILURE(no_endpoints());
  // Empties the slot and starts a new generation, so the number has to be read after this call.
  rediscover_public_address();
  uint32_t generation = PUBLIC_ADDRESS_GENERATION.load();
  nettest::StderrCapture log;
  std::thread a([&] { public_address_provider_main([] { return std::optional<std::string>("1.1.1.1"); }, "A", generation); });
  std::thread b([&] { public_address_provider_main([] { return std::optional<std::string>("2.2.2.2"); }, "B", generation); });
  a.join();
  b.join();
  // The provider that comes second leaves the slot alone and logs nothing.
  EXPECT_EQ(log.count("internet address "), 1);
  auto found = public_address_status();
  ASSERT_TRUE(found);
  // Either thread may win, but the address and the label must come from the same one.
  EXPECT_TRUE((found->address == "1.1.1.1" && found->label == "A") ||
              (found->address == "2.2.2.2" && found->label == "B"));

  rediscover_public_address();
  // This provider still holds the number from before the second rediscovery, so its answer must
  // not fill the slot that was just emptied.
  public_address_provider_main([] { return std::optional<std::string>("3.3.3.3"); }, "OLD", generation);
  EXPECT_FALSE(public_address_status());
  public_address_provider_main([] { return std::optional<std::string>("4.4.4.4"); }, "NEW",
                               PUBLIC_ADDRESS_GENERATION.load());
  EXPECT_EQ(public_address_status()->address, "4.4.4.4");
}

TEST(PublicAddress, AFailedLookupIsTriedAgainTwoSecondsLater) {
  ASSERT_NO_FATAL_FAILURE(no_endpoints());
  int calls = 0;
  auto start = std::chrono::steady_clock::now();
  rediscover_public_address();
  // The call returns only once an answer is found, so the pause between the two tries falls inside
  // the measured time. The upper limit of 3 s leaves room for one such pause but not for two.
  public_address_provider_main(
      [&]() -> std::optional<std::string> {
        if (++calls == 1) return std::nullopt;
        return "5.5.5.5";
      },
      "LATE", PUBLIC_ADDRESS_GENERATION.load());
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(calls, 2);
  EXPECT_GE(took, 2s);
  EXPECT_LT(took, 3s);
  EXPECT_EQ(public_address_status()->address, "5.5.5.5");
}

}  // namespace
