// The plain HTTP client: URLs, the request it writes, the replies it reads
// (whole, chunked, cut short, broken), and servers that misbehave.
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_servers.h"
#include "private_network.h"
#include "wait_until.h"

namespace {

using namespace tolmar;
using namespace std::chrono_literals;
using nettest::FakeHttpServer;
using nettest::write_all;

TEST(HttpClient, UrlsSplitIntoAuthorityPathAndConnectAddress) {
  struct Case {
    const char* url;
    const char* authority;
    const char* path;
    const char* connect_to;
  };
  const Case cases[] = {
      {"http://192.168.1.1:5000/rootDesc.xml", "192.168.1.1:5000", "/rootDesc.xml", "192.168.1.1:5000"},
      {"http://router.lan", "router.lan", "/", "router.lan:80"},
      {"http://10.0.0.1/", "10.0.0.1", "/", "10.0.0.1:80"},
      {"http://10.0.0.1/a/b?c=d", "10.0.0.1", "/a/b?c=d", "10.0.0.1:80"},
  };
  for (const Case& c : cases) {
    auto target = parse_http_url(c.url);
    ASSERT_TRUE(target) << c.url;
    EXPECT_EQ(target->authority, c.authority);
    EXPECT_EQ(target->path, c.path);
    EXPECT_EQ(target->connect_to, c.connect_to);
  }
  for (const char* bad : {"https://10.0.0.1/", "HTTP://10.0.0.1/", "ftp://x/", "",
                          // A router's URL cannot add lines or words to the request.
                          "http://10.0.0.1/a\r\nX-Injected: 1", "http://10.0.0.1/a\rb", "http://10.0.0.1/a b",
                          "http://10.0.0.1\n/", "http://10.0.0.1/\x7F", "http://10.0.0.1/\t"})
    EXPECT_EQ(http_request(bad, "GET", std::nullopt, {}).failure, "not http") << bad;
}

TEST(HttpClient, RequestTextCarriesHeadersInOrderAndTheBodyLength) {
  auto target = parse_http_url("http://192.168.1.1:5000/ctl");
  std::string text = http_request_text(*target, "POST", std::string("héllo"), {{"A", "1"}, {"B", "2"}});
  EXPECT_EQ(text,
            "POST /ctl HTTP/1.1\r\nHost: 192.168.1.1:5000\r\nConnection: close\r\nA: 1\r\nB: 2\r\n"
            "Content-Length: 6\r\n\r\nhéllo");
  EXPECT_EQ(http_request_text(*parse_http_url("http://h"), "GET", std::nullopt, {}),
            "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
}

TEST(HttpClient, RepliesWholeChunkedCutShortOrBroken) {
  struct Case {
    std::string raw;
    std::string failure;
    uint16_t status;
    std::string body;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nabc", "", 200, "abc"},
      {"HTTP/1.1 +404 Not Found\r\n\r\n", "", 404, ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n4;x=y\r\nWiki\r\n5 ; z\r\npedia\r\n0\r\n\r\n", "",
       200, "Wikipedia"},
      // The size line promises more than arrived: what arrived.
      {"HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3\r\nabc\r\n10\r\nxyz", "", 200, "abcxyz"},
      // A character split between two chunks comes out whole.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\na\xC3\r\n2\r\n\xA9z\r\n0\r\n\r\n", "", 200,
       "a\xC3\xA9z"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc", "", 200, ""},
      {"HTTP/1.1 200 OK\r\nServer: x\r\n", "bad reply", 0, ""},
      {"HTTP/1.1\r\n\r\n", "bad status", 0, ""},
      {"HTTP/1.1 70000 Big\r\n\r\n", "bad status", 0, ""},
      {"HTTP/1.1 2x0 Odd\r\n\r\n", "bad status", 0, ""},
      // Invalid UTF-8 in the body becomes U+FFFD.
      {"HTTP/1.0 500 E\r\n\r\n\xFF", "", 500, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    HttpResult result = parse_http_reply(c.raw);
    EXPECT_EQ(result.failure, c.failure) << c.raw;
    if (!c.failure.empty()) continue;
    ASSERT_TRUE(result.reply) << c.raw;
    EXPECT_EQ(result.reply->status, c.status) << c.raw;
    EXPECT_EQ(result.reply->body, c.body) << c.raw;
  }
  // A header block that never ends within its bound is no reply.
  EXPECT_EQ(parse_http_reply("HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a') + "\r\n\r\n").failure, "bad reply");
}

TEST(HttpClient, TalksToAServerWithPortAndPath) {
  FakeHttpServer server([](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
  });
  ASSERT_TRUE(server.ok());
  HttpResult result = http_request(server.url("/rootDesc.xml"), "GET", std::nullopt, {});
  ASSERT_TRUE(result.reply) << result.failure;
  EXPECT_EQ(result.reply->status, 200);
  EXPECT_EQ(result.reply->body, "hello");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /rootDesc.xml HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                             "\r\nConnection: close\r\n\r\n");
}

TEST(HttpClient, ConnectAndResolveFailuresCarryTheSystemsText) {
  // The name lookup must not leave the machine.
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  HttpResult refused = http_request("http://127.0.0.1:1/", "GET", std::nullopt, {});
  EXPECT_EQ(refused.failure, "Connection refused");
  EXPECT_FALSE(http_request("http://127.0.0.1:99999/", "GET", std::nullopt, {}).failure.empty());
  EXPECT_FALSE(http_request("http://no-such-host.invalid/", "GET", std::nullopt, {}).failure.empty());
}

TEST(HttpClient, AServerThatNeverEndsGivesWhatArrivedAfterTheIdleWait) {
  // The server keeps the connection open until the client lets go of it:
  // only the client's idle wait can end the reply.
  std::atomic<bool> client_closed{false};
  FakeHttpServer server([&](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\n\r\npartial");
    pollfd p{fd, POLLIN, 0};
    char byte;
    while (::poll(&p, 1, 60000) > 0 && ::recv(fd, &byte, 1, 0) > 0) {
    }
    client_closed = true;
  });
  HttpLimits limits;
  limits.idle_timeout = 400ms;
  limits.overall_deadline = 60s;
  auto start = std::chrono::steady_clock::now();
  HttpResult result = http_request(server.url("/"), "GET", std::nullopt, {}, limits);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(result.reply) << result.failure;
  EXPECT_EQ(result.reply->body, "partial");
  EXPECT_GE(took, 400ms);
  // Well before the overall deadline, however slow the machine.
  EXPECT_LT(took, 30s);
  EXPECT_TRUE(testsupport::wait_until([&] { return client_closed.load(); }));
}

TEST(HttpClient, EndlessRepliesAreCutOffByTheDeadlineOrTheSizeBound) {
  // A trickle that never pauses long enough for the idle wait.
  FakeHttpServer trickle([](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\n\r\n");
    for (int i = 0; i < 40; ++i) {
      write_all(fd, "x");
      std::this_thread::sleep_for(50ms);
    }
  });
  HttpLimits limits;
  limits.overall_deadline = 700ms;
  auto start = std::chrono::steady_clock::now();
  HttpResult slow = http_request(trickle.url("/"), "GET", std::nullopt, {}, limits);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  ASSERT_TRUE(slow.reply) << slow.failure;
  EXPECT_GT(slow.reply->body.size(), 3u);
  EXPECT_LT(slow.reply->body.size(), 30u);

  // A flood is a failure once it passes the size bound.
  FakeHttpServer flood([](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\n\r\n");
    std::string block(64 * 1024, 'y');
    for (int i = 0; i < 40; ++i) write_all(fd, block);
  });
  HttpResult big = http_request(flood.url("/"), "GET", std::nullopt, {});
  EXPECT_EQ(big.failure, "reply too large");
}

}  // namespace
