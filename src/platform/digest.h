#pragma once
// SHA-256 and the system's random bytes, for the modules that may not
// include the crypto library themselves.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tolmar {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256_digest(std::string_view bytes);
// False when the system could not supply them; the buffer is then unusable.
[[nodiscard]] bool fill_random_bytes(std::span<uint8_t> out);

}  // namespace tolmar
