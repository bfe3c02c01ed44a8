#pragma once
// Finding games on the local network without codes or addresses: a hosting
// program answers discovery queries on LAN_PORT from a thread of its own
// ("brax-lan"); the launcher scans, at most one round of queries every
// 1.5 s, and keeps what answered in a list of games.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/adapters.h"
#include "net/net_clock.h"
#include "net/session.h"
#include "net/socket.h"

namespace tolmar {

inline constexpr uint16_t LAN_PORT = 23514;
inline constexpr Ipv4Address LAN_GROUP = {239, 255, 35, 13};

struct LanGame {
  std::string host_name;
  std::string address_text;  // "a.b.c.d", with ":port" when it is not the game port
  uint32_t session_id = 0;
  uint8_t player_count = 0;
  NetInstant last_reply;
};

// The launcher's scan, called every frame: sends a round of queries when it
// is due, takes in the replies, and answers a copy of the list.
std::vector<LanGame> scan_lan_games();
// Removes the games that have not answered for 5 s or more.
void prune_stale_lan_games(std::vector<LanGame>& games);

// The scan's state with the socket it uses; scan_lan_games keeps one for
// the whole run.
class LanScanner {
 public:
  using SocketFactory = std::function<std::unique_ptr<DatagramSocket>()>;
  using InterfaceLister = std::function<std::vector<Ipv4Interface>()>;
  LanScanner(SocketFactory factory, InterfaceLister interfaces)
      : factory_(std::move(factory)), interfaces_(std::move(interfaces)) {}
  std::vector<LanGame> scan();

 private:
  void send_queries();
  void take_replies(NetInstant now);
  SocketFactory factory_;
  InterfaceLister interfaces_;
  std::unique_ptr<DatagramSocket> socket_;
  std::vector<LanGame> games_;
  NetInstant last_query_;
};

// Opens the responder socket and starts "brax-lan" for a hosted session;
// any failure leaves hosting without LAN answers, silently.
void start_lan_responder(const StopFlag& stop);
// The responder thread's body: answers queries while this side hosts a
// lobby, until the stop flag is set.
void lan_responder_main(StopFlag stop, std::unique_ptr<DatagramSocket> socket);
// The reply to one received datagram, when it is a query to answer.
std::optional<std::vector<uint8_t>> lan_reply_for(std::span<const uint8_t> datagram);

}  // namespace tolmar
