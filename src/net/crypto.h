#pragma once
// The cryptography of the relay rendezvous, implemented in
// openssl_backend.cpp: SHA-256 for the topic and key, ChaCha20-Poly1305
// (RFC 8439, no associated data) for the sealed messages, and wiping keys.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolmar {

using Sha256Hash = std::array<uint8_t, 32>;
using AeadKey = std::array<uint8_t, 32>;
using AeadNonce = std::array<uint8_t, 12>;
inline constexpr size_t AEAD_TAG_BYTES = 16;

// The digest of the parts one after the other.
Sha256Hash sha256_of(std::span<const std::span<const uint8_t>> parts);

// The ciphertext of `plain` followed by its 16-byte tag.
std::vector<uint8_t> aead_seal(const AeadKey& key, const AeadNonce& nonce, std::span<const uint8_t> plain);
// The plain bytes, or nothing when the tag does not match (or the input is
// shorter than a tag).
std::optional<std::vector<uint8_t>> aead_open(const AeadKey& key, const AeadNonce& nonce,
                                              std::span<const uint8_t> sealed);

// Overwrites with zeros in a way the compiler keeps.
void wipe_bytes(std::span<uint8_t> bytes);

}  // namespace tolmar
