#pragma once
// The addresses the host screens show: the one internet players can use,
// this machine's address toward its router, and its address on its own
// network when no router is known.
#include <optional>
#include <string>

#include "frontend/launcher_state.h"

namespace tolmar {

// The public address (with ":port" unless the port is the default); none
// behind a VPN or while the address is not known.
std::optional<std::string> host_info_lines(const LauncherState& state);
std::string this_machine_address_text();
std::string fallback_address_text();

}  // namespace tolmar
