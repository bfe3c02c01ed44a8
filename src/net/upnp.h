#pragma once
// Talking to a router's UPnP connection service: one SOAP call over the
// plain HTTP client, the port-mapping actions and the replace rule of port
// forwarding, and the tolerant element reader for every UPnP answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/address.h"

namespace tolmar {

// Every mapping carries this description; the protocol is always UDP and
// the external port always equals the internal one.
inline constexpr std::string_view PORT_MAPPING_DESCRIPTION = "Brax Zolta 3D";
inline constexpr uint32_t MAPPING_LEASE_SECONDS = 14400;

// What a forwarding run opened, so that it can be removed.
struct PortMapping {
  std::optional<std::string> control_url;   // absent when UPnP opened nothing
  std::optional<std::string> service_type;  // present exactly with control_url
  uint16_t port = 0;
  std::optional<Ipv4Address> natpmp_gateway;
};

// The reply body, or the failure text.
struct SoapResult {
  std::optional<std::string> body;
  std::string failure;
  bool ok() const { return body.has_value(); }
};

SoapResult upnp_soap_call(const std::string& control_url, const std::string& service_type, const std::string& action,
                          const std::string& arguments);
// The envelope upnp_soap_call sends.
std::string soap_envelope(const std::string& service_type, const std::string& action, const std::string& arguments);
// The failure text of a non-200 answer.
std::string soap_failure_text(uint16_t status, std::string_view body);

// Success, or the failure text.
using MappingFailure = std::optional<std::string>;

MappingFailure upnp_add_port_mapping(const std::string& control_url, const std::string& service_type, uint16_t port,
                                     const Ipv4Address& client, uint32_t lease_seconds);
// Removes a UPnP mapping and a NAT-PMP one; every failure is ignored.
void upnp_delete_port_mapping(const PortMapping& mapping);
// Adds the mapping, clearing a conflicting one or falling back to a
// permanent lease when the router wants that.
MappingFailure upnp_replace_port_mapping(const std::string& control_url, const std::string& service_type,
                                         uint16_t port, const Ipv4Address& client);

// The trimmed text of the first start tag named `name` (any namespace
// prefix, any attributes); none when there is no such element.
std::optional<std::string> xml_tag_text(std::string_view text, std::string_view name);

}  // namespace tolmar
