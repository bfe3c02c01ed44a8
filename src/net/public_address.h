#pragma once
// This machine's internet address for the launcher and the port self-test:
// five providers asked at once, each on its own thread (two STUN exchanges
// on sockets of their own, three plain-HTTP address-echo services). The
// first answer wins; a generation counter keeps the answers of a replaced
// discovery out.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

struct PublicAddress {
  std::string address;  // dotted IPv4
  std::string label;    // the provider that found it
};

struct PublicAddressProvider {
  std::string label;
  std::function<std::optional<std::string>()> lookup;
};

extern std::atomic<uint32_t> PUBLIC_ADDRESS_GENERATION;

// Starts the providers unless they were started already.
void start_public_address_providers();
// Forgets the address and asks again (after the network changed).
void rediscover_public_address();
std::optional<PublicAddress> public_address_status();

// The five providers in the order their threads start. Their endpoints are
// settings: built-in services unless TOLMAR_ADDRESS_STUN (host:port texts,
// comma-separated: the first two for the first provider, the third for the
// second) or TOLMAR_ECHO_URLS (up to three URLs, comma-separated) replace
// them; an empty variable leaves those providers without endpoints.
std::vector<PublicAddressProvider> public_address_providers();

void public_address_provider_main(const std::function<std::optional<std::string>()>& lookup,
                                  const std::string& label, uint32_t generation);

// Asks the STUN servers in order; the dotted address the first answer names.
std::optional<std::string> stun_public_address(const std::vector<std::string>& servers);
// Asks an address-echo service; its answer when that is one public address.
std::optional<std::string> http_echo_public_address(const std::string& url);

// --- the pieces, for tests ---

// The dotted address an echo body gives, when it is only that and public.
std::optional<std::string> echo_body_address(std::string_view body);

}  // namespace tolmar
