/*
 * Turns the lock password into salted hash text and checks typed text against a stored value. One
 * shape test tells hashed from plain: matching uses it to pick the comparison, the in-place
 * conversion to skip a finished field. Hashing and matching share one digest step, so changing it
 * makes stored hashes stop matching.
 */
#include "game/setup_password.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "game/game_settings.h"
#include "platform/digest.h"

namespace tolmar {

namespace {

constexpr size_t SALT_BYTES = 16;
constexpr size_t SALT_HEX = SALT_BYTES * 2;
constexpr size_t DIGEST_HEX = 64;
// 7 prefix characters + 32 + 1 + 64 = 104.
constexpr size_t HASHED_LENGTH = LOCK_PASSWORD_PREFIX.size() + SALT_HEX + 1 + DIGEST_HEX;
// Strictly less, so a terminating zero still fits behind the hashed text.
static_assert(HASHED_LENGTH < SETTINGS_TEXT_SIZE);

// High half first, so 0xA7 gives "a7"; lower case, since is_lower_hex refuses capitals.
std::string to_hex(const uint8_t* bytes, size_t count) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; ++i) out += {DIGITS[bytes[i] >> 4], DIGITS[bytes[i] & 15]};
  return out;
}

bool is_lower_hex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string digest_hex(std::string_view salt_hex, std::string_view password) {
  std::string material(salt_hex);
  material += password;
  Sha256Digest digest = sha256_digest(material);
  return to_hex(digest.data(), digest.size());
}

// No early exit, so the time taken does not tell how much matched.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

bool lock_password_is_hashed(std::string_view stored) {
  // The exact length is checked first, so rest has 97 characters and index 32 exists.
  if (stored.size() != HASHED_LENGTH || !stored.starts_with(LOCK_PASSWORD_PREFIX)) return false;
  std::string_view rest = stored.substr(LOCK_PASSWORD_PREFIX.size());
  return rest[SALT_HEX] == '$' && is_lower_hex(rest.substr(0, SALT_HEX)) && is_lower_hex(rest.substr(SALT_HEX + 1));
}

std::optional<std::string> hash_lock_password(std::string_view password) {
  std::array<uint8_t, SALT_BYTES> salt{};
  if (!fill_random_bytes(salt)) return std::nullopt;
  std::string salt_hex = to_hex(salt.data(), salt.size());
  return std::string(LOCK_PASSWORD_PREFIX) + salt_hex + "$" + digest_hex(salt_hex, password);
}

bool stored_password_matches(std::string_view stored, std::string_view typed) {
  if (!lock_password_is_hashed(stored)) return same_text(stored, typed);
  std::string_view rest = stored.substr(LOCK_PASSWORD_PREFIX.size());
  std::string_view salt_hex = rest.substr(0, SALT_HEX);
  // The typed text is hashed with the stored salt; a fresh one would give another digest.
  return same_text(rest.substr(SALT_HEX + 1), digest_hex(salt_hex, typed));
}

void hash_plain_lock_password() {
  char* field = game_settings.lock_password;
  // strnlen stops at the field's end even when no zero is there.
  std::string_view stored(field, strnlen(field, SETTINGS_TEXT_SIZE));
  if (stored.empty() || lock_password_is_hashed(stored)) return;
  std::optional<std::string> hashed = hash_lock_password(stored);
  // Without random bytes the plain value stays; the next save tries again.
  if (!hashed) return;
  // stored views this field, so the wipe must follow the hashing; the zeros left after the copy
  // end the text.
  std::memset(field, 0, SETTINGS_TEXT_SIZE);
  std::memcpy(field, hashed->data(), hashed->size());
}

}  // namespace tolmar
