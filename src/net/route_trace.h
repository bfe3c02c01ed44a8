#pragma once
// The first routers on the way out, as the system's route-trace tool sees
// them. Router discovery reads the hops from lines in which the hop number
// is the first word and the answering router's address the last.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "net/address.h"

namespace tolmar {

// Traces up to `max_hops` hops toward `target`, waiting `wait` for each
// answer. None when the tool cannot be started.
std::optional<std::string> run_route_trace(const Ipv4Address& target, int max_hops, std::chrono::milliseconds wait);

// The tool's output rewritten into hop lines: "<hop>  <address>", or
// "<hop>  Request timed out." for a hop that did not answer. Other lines go.
std::string route_trace_hop_lines(std::string_view tool_output);

}  // namespace tolmar
