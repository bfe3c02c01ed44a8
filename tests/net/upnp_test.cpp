// UPnP control: the element reader, the SOAP request as the router sees it,
// error answers, and the replace rule against a router that answers from a
// script.
#include "net/upnp.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "fake_servers.h"
#include "net_fixture.h"

namespace {

using namespace tolmar;
using nettest::FakeHttpServer;

// Runs the UPnP calls against a local HTTP server that plays the router. A test hands
// ScriptedRouter a list of raw replies, makes the call on its control URL, then compares the
// result and the recorded requests with what it expects. The replace rule is checked this way as a
// sequence of actions and leases. The element reader and the error text are tested directly on
// strings, without a server.
constexpr const char* WANIP = "urn:schemas-upnp-org:service:WANIPConnection:1";

// Wraps code and description in a fault envelope under status 500, so the caller has to read the
// body to learn more than the status.
std::string soap_error(const std::string& code, const std::string& description) {
  return "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/xml\r\n\r\n<s:Envelope><s:Body><s:Fault><detail>"
         "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
         code + "</errorCode><errorDescription>" + description +
         "</errorDescription></UPnPError></detail></s:Fault></s:Body></s:Envelope>";
}

const std::string SOAP_OK = "HTTP/1.1 200 OK\r\n\r\n<s:Envelope><s:Body><u:R/></s:Body></s:Envelope>";

// A router answering its requests with the replies given, in turn; every
// further request gets the last one.
class ScriptedRouter {
 public:
  // The list must hold at least one reply, since the handler reads front() without checking.
  explicit ScriptedRouter(std::deque<std::string> replies)
      : replies_(std::move(replies)), server_([this](int fd, const std::string&) {
          // Held over both the read and the pop, so two requests handled at once cannot take the
          // same reply.
          std::lock_guard<std::mutex> hold(lock_);
          nettest::write_all(fd, replies_.front());
          // The last reply stays in the queue, which keeps front() valid however many requests
          // follow.
          if (replies_.size() > 1) replies_.pop_front();
        }) {}
  std::string control_url() const { return server_.url("/ctl/IPConn"); }
  // The action and lease of every request, as "Action" or "AddPortMapping 14400".
  std::vector<std::string> actions() {
    std::vector<std::string> out;
    for (const std::string& r : server_.requests()) {
      // The action is the text between the first '#' and the next quote, as in the SOAPAction
      // value "...:1#DeletePortMapping".
      size_t hash = r.find('#');
      std::string action = r.substr(hash + 1, r.find('"', hash) - hash - 1);
      // Only requests that carry a lease get the number, so a delete shows as its bare name.
      if (auto lease = xml_tag_text(r, "NewLeaseDuration")) action += " " + *lease;
      out.push_back(action);
    }
    return out;
  }
  std::vector<std::string> requests() { return server_.requests(); }

 private:
  std::mutex lock_;
  std::deque<std::string> replies_;
  // Declared last so that it is built after the lock and the replies its handler uses, and
  // destroyed before them.
  FakeHttpServer server_;
};

TEST(Upnp, ElementReaderTakesPrefixesAttributesAndSkipsClosingTags) {
  struct Case {
    const char* text;
    const char* name;
    std::optional<std::string> want;
  };
  // An empty element gives an empty string, while a missing or unterminated one gives nullopt. A
  // longer name such as controlURLx must not match controlURL, a self-closing element is passed
  // over for the next one, and blanks around the text are trimmed.
  const Case cases[] = {
      {"<m:NewExternalIPAddress>203.0.113.7</m:NewExternalIPAddress>", "NewExternalIPAddress", "203.0.113.7"},
      {"<controlURL a=\"b\">  /ctl  </controlURL>", "controlURL", "/ctl"},
      {"</errorCode><errorCode>718</errorCode>", "errorCode", "718"},
      {"<controlURLx>no</controlURLx><controlURL>yes</controlURL>", "controlURL", "yes"},
      {"<errorCode/><errorCode>1</errorCode>", "errorCode", "1"},
      {"<errorCode></errorCode>", "errorCode", ""},
      {"errorCode>1</errorCode>", "errorCode", std::nullopt},
      {"<a><errorCode>unterminated", "errorCode", std::nullopt},
      {"<errorCode", "errorCode", std::nullopt},
      {"nothing here", "errorCode", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_tag_text(c.text, c.name), c.want) << c.text;
}

TEST(Upnp, ErrorAnswersBecomeCodeAndDescriptionOrTheStatus) {
  EXPECT_EQ(soap_failure_text(500, "<errorCode>718</errorCode><errorDescription>ConflictInMappingEntry"
                                   "</errorDescription>"),
            "718 ConflictInMappingEntry");
  // An empty code counts as no code: the description alone is dropped and the HTTP status is
  // reported.
  EXPECT_EQ(soap_failure_text(500, "<errorCode></errorCode><errorDescription>x</errorDescription>"), "HTTP 500");
  EXPECT_EQ(soap_failure_text(404, "not xml"), "HTTP 404");
  // Without a description the code stands alone, with no trailing space.
  EXPECT_EQ(soap_failure_text(500, "<errorCode>501</errorCode>"), "501");
}

TEST(Upnp, TheRouterGetsTheEnvelopeAndHeadersItExpects) {
  ScriptedRouter router({SOAP_OK});
  // An empty result means success; a failure would hold the error text.
  ASSERT_FALSE(upnp_add_port_mapping(router.control_url(), WANIP, 23513, {192, 168, 1, 20}, 14400));
  auto requests = router.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& r = requests[0];
  EXPECT_NE(r.find("POST /ctl/IPConn HTTP/1.1\r\n"), std::string::npos);
  EXPECT_NE(r.find("Content-Type: text/xml; charset=\"utf-8\"\r\nSOAPAction: \"" + std::string(WANIP) +
                   "#AddPortMapping\"\r\nContent-Length: "),
            std::string::npos);
  // The body starts after the blank line, 4 characters past where "\r\n\r\n" begins.
  std::string envelope = r.substr(r.find("\r\n\r\n") + 4);
  // Compared whole, so a change in argument order, spacing or the final line break fails here. The
  // one port argument fills both the external and the internal port.
  EXPECT_EQ(envelope,
            "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:AddPortMapping xmlns:u=\"" +
                std::string(WANIP) +
                "\"><NewRemoteHost></NewRemoteHost><NewExternalPort>23513</NewExternalPort><NewProtocol>UDP"
                "</NewProtocol><NewInternalPort>23513</NewInternalPort><NewInternalClient>192.168.1.20"
                "</NewInternalClient><NewEnabled>1</NewEnabled><NewPortMappingDescription>Brax Zolta 3D"
                "</NewPortMappingDescription><NewLeaseDuration>14400</NewLeaseDuration></u:AddPortMapping>"
                "</s:Body></s:Envelope>\r\n");
}

TEST(Upnp, ReplaceRuleClearsConflictsAndFallsBackToPermanentLeases) {
  struct Case {
    const char* what;
    std::deque<std::string> replies;
    std::vector<std::string> actions;
    std::optional<std::string> failure;
  };
  // A 718 conflict leads to a delete and a second try with the same lease; a refusal that remains
  // leads to a try with lease 0, the permanent one. If that fails too, the error reported differs:
  // 606, the first, when there was no conflict, but 725, the last, after a conflict that stayed.
  const Case cases[] = {
      {"accepted at once", {SOAP_OK}, {"AddPortMapping 14400"}, std::nullopt},
      {"conflict cleared",
       {soap_error("718", "ConflictInMappingEntry"), SOAP_OK, SOAP_OK},
       {"AddPortMapping 14400", "DeletePortMapping", "AddPortMapping 14400"},
       std::nullopt},
      {"conflict stays, permanent refused too",
       {soap_error("718", "ConflictInMappingEntry"), SOAP_OK, soap_error("718", "ConflictInMappingEntry"),
        soap_error("725", "OnlyPermanentLeasesSupported")},
       {"AddPortMapping 14400", "DeletePortMapping", "AddPortMapping 14400", "AddPortMapping 0"},
       "725 OnlyPermanentLeasesSupported"},
      {"only permanent leases", {soap_error("725", "OnlyPermanentLeasesSupported"), SOAP_OK},
       {"AddPortMapping 14400", "AddPortMapping 0"}, std::nullopt},
      {"refused twice: the first error", {soap_error("606", "Action not authorized"), soap_error("501", "Failed")},
       {"AddPortMapping 14400", "AddPortMapping 0"}, "606 Action not authorized"},
  };
  for (const Case& c : cases) {
    ScriptedRouter router(c.replies);
    EXPECT_EQ(upnp_replace_port_mapping(router.control_url(), WANIP, 23513, {10, 0, 0, 5}), c.failure) << c.what;
    // The router would go on repeating its last reply, so this list is what catches a surplus
    // request.
    EXPECT_EQ(router.actions(), c.actions) << c.what;
  }
}

TEST(Upnp, RemovalIsLoggedWhateverTheRouterSays) {
  // The router refuses the delete with 714, yet the log line below is still expected: removal is
  // best effort.
  ScriptedRouter router({soap_error("714", "NoSuchEntryInArray")});
  nettest::StderrCapture log;
  PortMapping mapping{router.control_url(), WANIP, 23513, std::nullopt};
  upnp_delete_port_mapping(mapping);
  EXPECT_EQ(log.count("router: removed the UDP 23513 forward"), 1);
  EXPECT_EQ(router.actions(), std::vector<std::string>{"DeletePortMapping"});
  // Nothing opened, nothing sent.
  upnp_delete_port_mapping(PortMapping{std::nullopt, std::nullopt, 23513, std::nullopt});
  // Still the one request from the first call, since a mapping without a control URL and service
  // type sends nothing.
  EXPECT_EQ(router.requests().size(), 1u);
}

TEST(Upnp, TransportFailuresPassThrough) {
  SoapResult result = upnp_soap_call("https://10.0.0.1/ctl", WANIP, "GetExternalIPAddress", "");
  EXPECT_FALSE(result.ok());
  // The URL's scheme is the problem, so the failure is plain text with neither a UPnP code nor an
  // HTTP status.
  EXPECT_EQ(result.failure, "not http");
}

}  // namespace
