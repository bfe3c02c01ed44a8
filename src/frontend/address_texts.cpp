/*
 * Picks the address text a host screen shows, moving to a weaker source whenever a better one has
 * no answer.
 */
#include "frontend/address_texts.h"

#include "net/adapters.h"
#include "net/hosting.h"
#include "net/public_address.h"
#include "net/ssdp.h"

namespace tolmar {

std::optional<std::string> host_info_lines(const LauncherState& state) {
  // A VPN hides the real address; showing the VPN's would mislead friends.
  if (state.vpn_name) return std::nullopt;
  std::optional<PublicAddress> found = public_address_status();
  if (!found) return std::nullopt;
  // The port is compared as text, so any spelling other than the default's gets appended.
  if (state.net.port == DEFAULT_PORT_TEXT) return found->address;
  return found->address + ":" + state.net.port;
}

std::string this_machine_address_text() {
  std::optional<std::vector<RouterInfo>> routers = router_status();
  // A known but empty router list falls through just like an unknown one.
  if (routers && !routers->empty()) return ipv4_text(routers->front().adapter_address);
  return fallback_address_text();
}

std::string fallback_address_text() {
  for (const LocalAdapter& adapter : list_adapters())
    if (!adapter.is_vpn) return ipv4_text(adapter.address);
  // Reached only when every listed adapter is a VPN or none is listed.
  return local_address_text().value_or("THIS COMPUTER");
}

}  // namespace tolmar
