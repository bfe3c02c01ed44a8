// Public-address discovery: the providers, their threads and the slot.
#include "net/public_address.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "net/address_class.h"
#include "net/detached_thread.h"
#include "net/http_client.h"
#include "runtime/net_log.h"
#include "runtime/text_scan.h"

namespace tolmar {

// Finds the machine's public address by asking several STUN servers and echo pages at once, each
// provider on its own thread. public_address_providers builds the lookups,
// public_address_provider_main retries one of them, and the first to succeed fills the shared slot
// that public_address_status copies out. This counter marks the current search:
// rediscover_public_address raises it, and results from threads started before that are dropped.
std::atomic<uint32_t> PUBLIC_ADDRESS_GENERATION{0};

namespace {

using namespace std::chrono_literals;

constexpr int LOOKUP_TRIES = 6;
constexpr auto RETRY_PAUSE = 2s;

std::mutex PUBLIC_ADDRESS_LOCK;
std::optional<PublicAddress> PUBLIC_ADDRESS;
// Stays true after the threads have ended, so further starts do nothing; rediscover_public_address
// clears it to search again.
std::atomic<bool> PUBLIC_ADDRESS_RUNNING{false};

struct Endpoint {
  const char* label;
  std::vector<std::string> servers;
};

const Endpoint DEFAULT_STUN[] = {{"GOOGLE", {"stun.l.google.com:19302", "stun1.l.google.com:19302"}},
                                 {"CLOUDFLARE", {"stun.cloudflare.com:3478"}}};
const Endpoint DEFAULT_ECHO[] = {{"IPIFY", {"http://api.ipify.org/"}},
                                 {"AMAZON", {"http://checkip.amazonaws.com/"}},
                                 {"ICANHAZIP", {"http://icanhazip.com/"}}};

// Empty items are dropped, so "a, ,b" gives a and b. A trailing comma leaves start equal to the
// size, which is still a valid place to cut from.
std::vector<std::string> comma_list(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view item = trim_white_space(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (!item.empty()) items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

std::vector<std::string> slice(const std::vector<std::string>& items, size_t from, size_t count) {
  std::vector<std::string> out;
  for (size_t i = from; i < items.size() && i < from + count; ++i) out.push_back(items[i]);
  return out;
}

// The built-in endpoints, or those the environment names instead.
std::vector<Endpoint> stun_endpoints() {
  // Set to an empty text, the variable still replaces the built-in servers. Of the items given,
  // the first two back one provider, the third another, and later ones are unused.
  const char* given = std::getenv("TOLMAR_ADDRESS_STUN");
  if (!given) return {std::begin(DEFAULT_STUN), std::end(DEFAULT_STUN)};
  auto items = comma_list(given);
  return {{"STUN 1", slice(items, 0, 2)}, {"STUN 2", slice(items, 2, 1)}};
}

std::vector<Endpoint> echo_endpoints() {
  const char* given = std::getenv("TOLMAR_ECHO_URLS");
  if (!given) return {std::begin(DEFAULT_ECHO), std::end(DEFAULT_ECHO)};
  auto items = comma_list(given);
  return {{"ECHO 1", slice(items, 0, 1)}, {"ECHO 2", slice(items, 1, 1)}, {"ECHO 3", slice(items, 2, 1)}};
}

}  // namespace

std::vector<PublicAddressProvider> public_address_providers() {
  std::vector<PublicAddressProvider> providers;
  for (Endpoint& e : stun_endpoints())
    providers.push_back({e.label, [servers = std::move(e.servers)] { return stun_public_address(servers); }});
  for (Endpoint& e : echo_endpoints())
    providers.push_back({e.label, [urls = std::move(e.servers)]() -> std::optional<std::string> {
                           // With fewer than three URLs given, the remaining echo providers have
                           // an empty list, and front() on one would be undefined.
                           if (urls.empty()) return std::nullopt;
                           return http_echo_public_address(urls.front());
                         }});
  return providers;
}

void public_address_provider_main(const std::function<std::optional<std::string>()>& lookup,
                                  const std::string& label, uint32_t generation) {
  std::optional<std::string> found;
  for (int attempt = 0; attempt < LOOKUP_TRIES && !found; ++attempt) {
    found = lookup();
    if (!found) std::this_thread::sleep_for(RETRY_PAUSE);
  }
  if (!found) return;
  std::lock_guard<std::mutex> hold(PUBLIC_ADDRESS_LOCK);
  // The first answer wins. The generation is compared under the lock, so a thread of an earlier
  // search cannot fill the slot after rediscover_public_address has emptied it.
  if (PUBLIC_ADDRESS || PUBLIC_ADDRESS_GENERATION.load() != generation) return;
  net_log("internet address " + *found + " (from " + label + ")");
  PUBLIC_ADDRESS = PublicAddress{*found, label};
}

void start_public_address_providers() {
  if (PUBLIC_ADDRESS_RUNNING.exchange(true)) return;
  uint32_t generation = PUBLIC_ADDRESS_GENERATION.load();
  for (PublicAddressProvider& provider : public_address_providers())
    spawn_detached([provider = std::move(provider), generation] {
      public_address_provider_main(provider.lookup, provider.label, generation);
    });
}

void rediscover_public_address() {
  // Raised before the slot is emptied; the other way round, an old thread could refill it in
  // between and keep the new search's answer out.
  PUBLIC_ADDRESS_GENERATION.fetch_add(1);
  {
    std::lock_guard<std::mutex> hold(PUBLIC_ADDRESS_LOCK);
    PUBLIC_ADDRESS.reset();
  }
  PUBLIC_ADDRESS_RUNNING.store(false);
  start_public_address_providers();
}

std::optional<PublicAddress> public_address_status() {
  std::lock_guard<std::mutex> hold(PUBLIC_ADDRESS_LOCK);
  return PUBLIC_ADDRESS;
}

std::optional<std::string> echo_body_address(std::string_view body) {
  std::string_view text = trim_white_space(body);
  // The longest dotted address has four groups of three digits and three dots, 15 characters, so a
  // longer body such as an error page is dropped unparsed.
  if (text.size() > 15) return std::nullopt;
  auto address = parse_dotted_ipv4(text);
  if (!address || !is_public_ipv4(*address)) return std::nullopt;
  return ipv4_text(*address);
}

std::optional<std::string> http_echo_public_address(const std::string& url) {
  HttpResult got = http_request(url, "GET", std::nullopt, {{"User-Agent", "tolmarian"}});
  if (!got.reply || got.reply->status != 200) return std::nullopt;
  return echo_body_address(got.reply->body);
}

}  // namespace tolmar
