#pragma once
// The parental-lock password at rest: "sha256$", 16 random salt bytes in
// hex, "$", and the hex SHA-256 of that salt text followed by the password's
// bytes.
// An older file's plain value is still understood.
#include <optional>
#include <string>
#include <string_view>

namespace tolmar {

inline constexpr std::string_view LOCK_PASSWORD_PREFIX = "sha256$";

bool lock_password_is_hashed(std::string_view stored);
// The stored form of a password, with a fresh salt; none when the system
// gave no random bytes.
std::optional<std::string> hash_lock_password(std::string_view password);
// Whether the typed text is the password that `stored` keeps, hashed or
// plain; both compared without an early exit.
bool stored_password_matches(std::string_view stored, std::string_view typed);
// Replaces a plain lock_password of the game settings by its stored form;
// the empty password (no lock) stays empty.
void hash_plain_lock_password();

}  // namespace tolmar
