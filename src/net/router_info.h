#pragma once
// One gateway found by router discovery: what port forwarding asks it, and
// what the launcher says about it.
#include <optional>
#include <string>

#include "net/address.h"

namespace tolmar {

struct RouterInfo {
  std::string description;   // printable, upper case, at most 28 characters
  std::string control_url;   // absolute URL of the connection service's control point
  std::string service_type;  // the connection service that matched
  Ipv4Address adapter_address{};
  std::optional<Ipv4Address> internet_address;  // as the router reported it
  std::optional<Ipv4Address> router_in_front;   // a second private router seen beyond it
};

}  // namespace tolmar
