#pragma once
// The operating system's random numbers, for session identifiers and game
// codes (implemented in posix_backend.cpp).
#include <cstdint>
#include <span>
#include <string_view>

namespace tolmar {

// Fills `bytes` from the system's preferred generator, falling back once to
// the older random device; false when both fail, with the system's error
// code in `error_code`.
bool fill_system_random(std::span<uint8_t> bytes, int* error_code);

// The same, ending the program when the system has none: "cannot " and
// `purpose`, then the system's error code.
void fill_system_random_or_exit(std::span<uint8_t> bytes, std::string_view purpose);

// Four random bytes as a number; ends the program when the system has none.
uint32_t system_random_u32();

}  // namespace tolmar
