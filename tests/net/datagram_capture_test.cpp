// Every datagram kind the program sends, sent for real over loopback, caught
// by a second socket, and read back by an independent reader written from
// the layouts (read_datagrams.py).
#include <gtest/gtest.h>

#include <sstream>

#include "net/datagram_send.h"
#include "net/score_limit.h"
#include "net/udp_socket.h"
#include "net_fixture.h"
#include "temp_dir.h"

using namespace tolmar;
using namespace nettest;

namespace {

// Writes the high half of each byte before the low half, so 0x4C becomes "4c". The reader script
// gets the datagram in this form as a JSON string.
std::string hex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

class Capture {
 public:
  // Keeps a reference, so the catching socket must outlive the Capture.
  explicit Capture(DatagramSocket& catcher) : catcher_(catcher) {}
  // The next datagram that arrives, with what it should say as JSON.
  void expect(const std::string& kind, const std::string& fields) {
    uint8_t buffer[MAX_RECEIVE_BYTES];
    ReceiveOutcome got;
    // Loopback delivery need not be visible at once, so an empty socket is polled again up to 1000
    // times, with a 1 ms sleep after each miss. A datagram that is never sent therefore fails
    // after roughly a second instead of hanging.
    for (int i = 0; i < 1000 && got.status == ReceiveStatus::nothing_waiting; ++i) {
      got = catcher_.receive_from(buffer);
      if (got.status == ReceiveStatus::nothing_waiting) usleep(1000);
    }
    // A fatal assertion leaves only this function. The test body goes on, and the missing record
    // then also shows in the total the reader script reports.
    ASSERT_EQ(got.status, ReceiveStatus::datagram) << kind;
    // The separator goes before every record except the first, because JSON allows no trailing
    // comma.
    if (!first_) json_ << ",\n";
    first_ = false;
    json_ << "{\"kind\": \"" << kind << "\", \"hex\": \"" << hex(buffer, got.length) << "\", \"expect\": {" << fields
          << "}}";
  }
  std::string json() const { return "[\n" + json_.str() + "\n]\n"; }

 private:
  DatagramSocket& catcher_;
  std::ostringstream json_;
  bool first_ = true;
};

}  // namespace

TEST(DatagramCapture, IndependentReaderAgreesWithEveryLayout) {
  FakeClock clock;
  auto catcher_open = open_udp_socket(local(0), DualStack::off);
  auto sender_open = open_udp_socket(local(0), DualStack::off);
  ASSERT_TRUE(catcher_open.socket && sender_open.socket);
  SocketAddress catcher = local(*catcher_open.socket->local_port());
  Capture capture(*catcher_open.socket);

  SessionSetup setup;
  setup.socket = std::move(sender_open.socket);
  setup.is_host = true;
  setup.port = 24000;
  setup.own_name = "Host";
  NetSession s = new_session(std::move(setup)).session;
  s.session_id = 0x01020304;
  // Both peers share the catcher's address, so whatever is sent to either of them lands in the
  // same socket, in sending order.
  for (const char* name : {"ANN", "BOB"}) s.peers.push_back(new_peer(catcher, name, 9));
  // The pings are chosen for their conversion: 12.9 is cut to 12, and 70000.7 does not fit 16 bits
  // and goes out as 65535 in the join reply.
  s.peers[0].ping_ms = 12.9f;
  s.peers[1].ping_ms = 70000.7f;
  s.peers[0].echoed_time = 999;
  // An ack names the last sequence number received in order, one below the next expected, so 5
  // here appears as ack 4 below.
  s.peers[0].next_expected_seq = 5;
  s.peers[1].player_index = 2;
  // The limit travels as one byte, so 300 is expected as 255 in both the join reply and the game
  // start.
  set_score_limit(300);
  clock.advance(1234ms);

  send_join_request(s, catcher);
  capture.expect("join_request",
                 "\"version\": 1, \"session_id\": 16909060, \"clock\": 1234, \"ping\": 12, "
                 "\"name\": \"HOST\"");
  send_join_reply(s, 0);
  capture.expect("join_reply",
                 "\"clock\": 1234, \"echo\": 999, \"count\": 3, \"rows\": [[\"HOST\", 0], "
                 "[\"ANN\", 12], [\"BOB\", 65535]], \"score_limit\": 255");
  (void)queue_reliable(s, 0, 0, 1, {'h', 'e', 'l', 'l', 'o'});
  // Queueing sends at once. Nothing acknowledges entry 1, so the second call sends it again in
  // front of entry 2.
  capture.expect("reliable", "\"ack\": 4, \"entries\": [[1, 0, 1, \"68656c6c6f\"]]");
  (void)queue_reliable(s, 0, 0, 2, {});
  capture.expect("reliable", "\"ack\": 4, \"entries\": [[1, 0, 1, \"68656c6c6f\"], [2, 0, 2, \"\"]]");
  send_ack(s, 0);
  capture.expect("ack", "\"ack\": 4");
  send_datagram(s, catcher, build_game_start(3, 2, score_limit_byte()));
  capture.expect("game_start", "\"count\": 3, \"index\": 2, \"score_limit\": 255");
  send_datagram(s, catcher, build_start_ack());
  capture.expect("start_ack", "");
  // A close is sent three times to each peer that is not gone. With one peer gone that makes 3
  // datagrams, and with both present 6; every copy must be caught, or the next expectation would
  // read a leftover close.
  s.peers[1].gone = true;
  send_close(s, CloseReason::normal);
  for (int i = 0; i < 3; ++i) capture.expect("close", "\"reason\": 0");
  s.peers[1].gone = false;
  send_close(s, CloseReason::window_closed);
  for (int i = 0; i < 6; ++i) capture.expect("close", "\"reason\": 1");
  send_datagram(s, catcher, build_refusal(REFUSAL_FULL));
  capture.expect("refusal", "\"text\": \"THAT GAME IS FULL\"");
  send_datagram(s, catcher, build_lan_query());
  capture.expect("lan_query", "\"version\": 1");
  send_datagram(s, catcher, build_lan_reply(s));
  capture.expect("lan_reply",
                 "\"version\": 1, \"name\": \"HOST\", \"port\": 24000, \"count\": 3, "
                 "\"session_id\": 16909060");
  send_datagram(s, catcher, build_port_probe(0xDEADBEEF));
  capture.expect("port_probe", "\"token\": 3735928559");
  send_datagram(s, catcher, build_host_hello(s.session_id));
  capture.expect("host_hello", "\"session_id\": 16909060");
  // The limit is set through a free function and is not part of the session, so it is put back for
  // tests that run later in the same process.
  set_score_limit(0);

  testsupport::TempDir dir;
  testsupport::write_text(dir.file("capture.json"), capture.json());
  std::string output;
  int status = testsupport::run_command(
      "python3 " TOLMAR_SOURCE_DIR "/tests/net/read_datagrams.py " + dir.file("capture.json") + " 2>&1", &output);
  EXPECT_EQ(status, 0) << output;
  // The exit status alone would not show that records were lost, so the total is checked too: 12
  // single datagrams and 3 + 6 closes make 21.
  EXPECT_NE(output.find("21 datagrams match"), std::string::npos) << output;
}
