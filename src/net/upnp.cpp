// UPnP Internet Gateway Device control: SOAP 1.1 over plain HTTP.
#include "net/upnp.h"

#include "net/http_client.h"
#include "net/natpmp.h"
#include "runtime/net_log.h"
#include "runtime/text_scan.h"

namespace tolmar {

namespace {

constexpr std::string_view SOAP_ENVELOPE_NS = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view SOAP_ENCODING_NS = "http://schemas.xmlsoap.org/soap/encoding/";
// Compared with the start of a failure text, which works because soap_failure_text puts the error
// code first.
constexpr std::string_view CONFLICT_IN_MAPPING_ENTRY = "718";

// The empty remote host stands for any sender. Together with port and protocol it identifies the
// entry, so these three must match what upnp_add_port_mapping sent.
std::string delete_arguments(uint16_t port) {
  return "<NewRemoteHost></NewRemoteHost><NewExternalPort>" + std::to_string(port) +
         "</NewExternalPort><NewProtocol>UDP</NewProtocol>";
}

SoapResult delete_mapping(const std::string& control_url, const std::string& service_type, uint16_t port) {
  return upnp_soap_call(control_url, service_type, "DeletePortMapping", delete_arguments(port));
}

}  // namespace

// All three strings are inserted as they are, so the arguments must already be well-formed XML
// elements.
std::string soap_envelope(const std::string& service_type, const std::string& action, const std::string& arguments) {
  std::string text = "<?xml version=\"1.0\"?>\r\n";
  text += "<s:Envelope xmlns:s=\"" + std::string(SOAP_ENVELOPE_NS) + "\" s:encodingStyle=\"" +
          std::string(SOAP_ENCODING_NS) + "\">";
  text += "<s:Body><u:" + action + " xmlns:u=\"" + service_type + "\">";
  text += arguments;
  text += "</u:" + action + "></s:Body></s:Envelope>\r\n";
  return text;
}

// Gives "718 ConflictInMappingEntry" when the reply carries both fields, just "718" without a
// description, and "HTTP 500" when there is no error code.
std::string soap_failure_text(uint16_t status, std::string_view body) {
  std::string code = xml_tag_text(body, "errorCode").value_or("");
  if (code.empty()) return "HTTP " + std::to_string(status);
  std::string description = xml_tag_text(body, "errorDescription").value_or("");
  return std::string(trim_white_space(code + " " + description));
}

SoapResult upnp_soap_call(const std::string& control_url, const std::string& service_type, const std::string& action,
                          const std::string& arguments) {
  // The header names the service and action in quotes, and must agree with the action element and
  // namespace in the envelope.
  std::vector<HttpHeader> headers = {{"Content-Type", "text/xml; charset=\"utf-8\""},
                                     {"SOAPAction", "\"" + service_type + "#" + action + "\""}};
  HttpResult got = http_request(control_url, "POST", soap_envelope(service_type, action, arguments), headers);
  SoapResult result;
  // Without a reply, the HTTP client's own message is the failure; any status other than 200 is
  // read as a SOAP error.
  if (!got.reply) {
    result.failure = got.failure;
  } else if (got.reply->status == 200) {
    result.body = std::move(got.reply->body);
  } else {
    result.failure = soap_failure_text(got.reply->status, got.reply->body);
  }
  return result;
}

MappingFailure upnp_add_port_mapping(const std::string& control_url, const std::string& service_type, uint16_t port,
                                     const Ipv4Address& client, uint32_t lease_seconds) {
  // The same number serves as external and internal port, so the game is reached on the port it
  // listens on.
  std::string p = std::to_string(port);
  std::string arguments = "<NewRemoteHost></NewRemoteHost><NewExternalPort>" + p +
                          "</NewExternalPort><NewProtocol>UDP</NewProtocol><NewInternalPort>" + p +
                          "</NewInternalPort><NewInternalClient>" + ipv4_text(client) +
                          "</NewInternalClient><NewEnabled>1</NewEnabled><NewPortMappingDescription>" +
                          std::string(PORT_MAPPING_DESCRIPTION) + "</NewPortMappingDescription><NewLeaseDuration>" +
                          std::to_string(lease_seconds) + "</NewLeaseDuration>";
  SoapResult result = upnp_soap_call(control_url, service_type, "AddPortMapping", arguments);
  // An empty MappingFailure means success, which is why callers test it with a negation.
  if (result.ok()) return std::nullopt;
  return result.failure;
}

void upnp_delete_port_mapping(const PortMapping& mapping) {
  // A mapping can carry UPnP details, a NAT-PMP gateway or both, and each part is undone
  // independently.
  if (mapping.control_url && mapping.service_type) {
    (void)delete_mapping(*mapping.control_url, *mapping.service_type, mapping.port);
    net_log("router: removed the UDP " + std::to_string(mapping.port) + " forward");
  }
  // In NAT-PMP a lifetime of 0 asks the gateway to delete the mapping.
  if (mapping.natpmp_gateway) (void)natpmp_map_port(*mapping.natpmp_gateway, mapping.port, 0);
}

// Tries a leased mapping first. On a conflict it deletes the old entry and tries leased, then
// permanent; on another failure it goes straight to permanent. A router answering "725
// OnlyPermanentLeasesSupported" thus gets a second request with lease 0.
MappingFailure upnp_replace_port_mapping(const std::string& control_url, const std::string& service_type,
                                         uint16_t port, const Ipv4Address& client) {
  MappingFailure first = upnp_add_port_mapping(control_url, service_type, port, client, MAPPING_LEASE_SECONDS);
  if (!first) return std::nullopt;
  if (first->starts_with(CONFLICT_IN_MAPPING_ENTRY)) {
    (void)delete_mapping(control_url, service_type, port);
    if (!upnp_add_port_mapping(control_url, service_type, port, client, MAPPING_LEASE_SECONDS)) return std::nullopt;
    // After a conflict, the result of this last attempt is returned, not the original conflict.
    return upnp_add_port_mapping(control_url, service_type, port, client, 0);
  }
  // Some routers take only permanent mappings.
  if (!upnp_add_port_mapping(control_url, service_type, port, client, 0)) return std::nullopt;
  // The first failure is reported, since the permanent attempt was only a fallback.
  return first;
}

// Searches for the name and accepts it only inside an opening tag, with or without a namespace
// prefix. In "<u:errorCode>718</u:errorCode>" the text between "<" and the name is "u:", so the
// result is "718".
std::optional<std::string> xml_tag_text(std::string_view text, std::string_view name) {
  if (name.empty()) return std::nullopt;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(name, from);
    if (at == std::string_view::npos) return std::nullopt;
    size_t end = at + name.size();
    // Advanced before the checks, so every continue moves forward and the loop ends.
    from = end;
    size_t open = text.rfind('<', at == 0 ? 0 : at - 1);
    if (at == 0 || open == std::string_view::npos) return std::nullopt;
    std::string_view between = text.substr(open + 1, at - open - 1);
    // A slash means a closing tag, and ">" means the name stands in content after a finished tag.
    if (between.find_first_of("/>") != std::string_view::npos) continue;
    // Refuses longer names that merely begin with the one sought; a blank is allowed because
    // attributes may follow.
    if (end >= text.size() || (text[end] != '>' && text[end] != ' ')) continue;
    size_t close = text.find('>', end);
    if (close == std::string_view::npos) return std::nullopt;
    // The value runs to the next closing tag of whatever name, so this suits elements that hold
    // only text.
    size_t stop = text.find("</", close + 1);
    if (stop == std::string_view::npos) return std::nullopt;
    return std::string(trim_white_space(text.substr(close + 1, stop - close - 1)));
  }
}

}  // namespace tolmar
