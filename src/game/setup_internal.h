#pragma once
// Shared by the setup module's files only.
#include <cstddef>
#include <string_view>

namespace tolmar {

inline constexpr char CONTROLS_SECTION[] = "Controls";

// Copies the text into a field of `size` bytes (at least 1), cut to fit and
// always terminated.
void copy_to_field(char* field, size_t size, std::string_view text);

template <size_t N>
void copy_to_field(char (&field)[N], std::string_view text) {
  copy_to_field(field, N, text);
}

}  // namespace tolmar
