#pragma once
// NAT-PMP port mapping (RFC 6886): one request to a gateway, up to three
// tries. A lifetime of 0 removes the mapping.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "net/address.h"

namespace tolmar {

inline constexpr uint16_t NATPMP_PORT = 5351;
inline constexpr uint32_t NATPMP_LIFETIME_SECONDS = 14400;

// The external port the gateway mapped, when it accepted; none when it
// refused or never answered. Answers from anywhere but the gateway's
// NAT-PMP port are not looked at.
std::optional<uint16_t> natpmp_map_port(const Ipv4Address& gateway, uint16_t port, uint32_t lifetime_seconds);

// The 12-byte "map UDP" request, the port asked for outside as well.
std::array<uint8_t, 12> natpmp_request(uint16_t port, uint32_t lifetime_seconds);
// The mapped external port of a success answer; none for any other datagram.
std::optional<uint16_t> natpmp_read_answer(std::span<const uint8_t> answer);

}  // namespace tolmar
