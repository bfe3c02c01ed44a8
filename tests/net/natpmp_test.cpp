// NAT-PMP: the request's bytes, the answers that count, and gateways that
// stay silent, refuse, or are impersonated.
#include "net/natpmp.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fake_servers.h"
#include "private_network.h"
#include "wait_until.h"

namespace {

using namespace tolmar;
using namespace std::chrono_literals;
using nettest::FakeUdpPeer;

// Builds a NAT-PMP mapping answer with its 16-bit fields in network byte order. The bytes 0x5B
// 0xD9 are the inside port 23513 and 0x38 0x40 end the lifetime of 14400 seconds. The final resize
// cuts the message short or pads it with zeros, so a test can spoil the length alone.
std::vector<uint8_t> answer(uint16_t result, uint16_t mapped, size_t length = 16) {
  std::vector<uint8_t> a = {0, 0x81, static_cast<uint8_t>(result >> 8), static_cast<uint8_t>(result), 0, 0, 1, 0,
                            0x5B, 0xD9, static_cast<uint8_t>(mapped >> 8), static_cast<uint8_t>(mapped), 0, 0, 0x38,
                            0x40};
  a.resize(length);
  return a;
}

TEST(NatPmp, RequestAndAnswerBytes) {
  // The port stands twice, first as the inside port and then as the outside port asked for; both
  // are 0x5BD9, which is 23513.
  EXPECT_EQ(natpmp_request(23513, 14400),
            (std::array<uint8_t, 12>{0, 1, 0, 0, 0x5B, 0xD9, 0x5B, 0xD9, 0, 0, 0x38, 0x40}));
  EXPECT_EQ(natpmp_request(23513, 0)[11], 0);
  EXPECT_EQ(natpmp_read_answer(answer(0, 23513)), 23513);
  EXPECT_EQ(natpmp_read_answer(answer(0, 40000)), 40000);
  EXPECT_FALSE(natpmp_read_answer(answer(2, 23513)));
  // Only the exact length of 16 bytes counts: 12 bytes lose the lifetime, and 17 carry one byte
  // too many.
  EXPECT_FALSE(natpmp_read_answer(answer(0, 23513, 12)));
  EXPECT_FALSE(natpmp_read_answer(answer(0, 23513, 17)));
  auto wrong_opcode = answer(0, 23513);
  // 0x82 answers a TCP mapping, while the request used opcode 1, for UDP.
  wrong_opcode[1] = 0x82;
  EXPECT_FALSE(natpmp_read_answer(wrong_opcode));
}

struct Case {
  const char* what;
  std::vector<uint8_t> reply;  // empty: never answers
  std::optional<uint16_t> want;
  int requests;
};

TEST(NatPmp, GatewaysThatAcceptRefuseOrStaySilent) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  const Case cases[] = {
      {"accepts", answer(0, 23513), 23513, 1},
      {"maps another outside port", answer(0, 40001), 40001, 1},
      {"not authorized", answer(2, 0), std::nullopt, 1},
      {"short answer", answer(0, 23513, 12), std::nullopt, 1},
      {"silent", {}, std::nullopt, 3},
  };
  for (const Case& c : cases) {
    // The handler holds the loop's case by reference, so the gateway is made inside the loop body
    // and ends before the next case begins.
    FakeUdpPeer gateway("127.0.0.1", NATPMP_PORT, [&](int fd, const sockaddr_in& from, const std::vector<uint8_t>&) {
      if (!c.reply.empty()) nettest::send_datagram(fd, from, c.reply);
    });
    ASSERT_TRUE(gateway.ok());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(natpmp_map_port({127, 0, 0, 1}, 23513, 14400), c.want) << c.what;
    auto took = std::chrono::steady_clock::now() - start;
    // The client has sent all it sends; the gateway's thread may still be
    // reading it.
    testsupport::wait_until([&] { return gateway.received() >= c.requests; }, 10s);
    EXPECT_EQ(gateway.received(), c.requests) << c.what;
    // Only the silent case sends three requests. The lower bound shows that the client really
    // waits between and after them, the upper one that it then gives up.
    if (c.requests == 3) {
      EXPECT_GE(took, 700ms);
      EXPECT_LT(took, 1200ms);
    }
  }
}

TEST(NatPmp, AnswersFromAnyoneButTheGatewayAreIgnored) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  // Impostors answer at once, from the gateway's address on another port
  // and from another address on the NAT-PMP port; the gateway itself
  // answers a little later.
  FakeUdpPeer gateway("127.0.0.1", NATPMP_PORT, [&](int fd, const sockaddr_in& from, const std::vector<uint8_t>&) {
    int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in spoof_a = nettest::inet_address("127.0.0.1", 5353);
    ::bind(other, reinterpret_cast<sockaddr*>(&spoof_a), sizeof spoof_a);
    // A successful answer with port 1111: a client that compared only the address would return
    // 1111 here.
    nettest::send_datagram(other, from, answer(0, 1111));
    ::close(other);
    other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in spoof_b = nettest::inet_address("127.0.0.3", NATPMP_PORT);
    ::bind(other, reinterpret_cast<sockaddr*>(&spoof_b), sizeof spoof_b);
    // A refusal this time: a client that compared only the port would give up and return nothing.
    nettest::send_datagram(other, from, answer(2, 0));
    ::close(other);
    // The pause puts both false answers ahead of the real one, so the client has to pass over them
    // and go on listening.
    std::this_thread::sleep_for(60ms);
    nettest::send_datagram(fd, from, answer(0, 23513));
  });
  ASSERT_TRUE(gateway.ok());
  EXPECT_EQ(natpmp_map_port({127, 0, 0, 1}, 23513, 14400), 23513);
  // One request means that the false answers did not make the client send again.
  EXPECT_EQ(gateway.received(), 1);
}

}  // namespace
