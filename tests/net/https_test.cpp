// The relay's request client over plain HTTP against a canned server on
// loopback inside a network namespace of the test's own (the TLS side is
// played against the relay stand-in by relay_play.py), and the reader of
// event-line fields.
#include "net/https.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "net/tcp.h"
#include "private_network.h"

using namespace tolmar;
using namespace std::chrono_literals;

namespace {

// Serves fixed replies from port 80 on loopback and checks what the request client makes of them,
// along with its connecting step, its chunk-size parser and its field reader. In an exchange a
// server thread takes one connection, reads the whole request and sends the reply, while the test
// makes the request, reads the body to its end and then collects the request text. The client
// reads a port in the address as part of the name, so the servers must sit on port 80. That is why
// tests that connect enter the private network first, and why each server must let go of the port
// before the next one binds it.
sockaddr_in port_80_of(uint32_t address) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(80);
  addr.sin_addr.s_addr = htonl(address);
  return addr;
}

// A socket listening on port 80 of `address` with a queue of `backlog`
// connections, in `fd`; false when it cannot be had.
bool listen_on_port_80(uint32_t address, int backlog, int& fd) {
  // The descriptor is stored even when a later step fails, so closing it is up to the caller in
  // either case.
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Tests bind port 80 again and again. Without address reuse, a connection still lingering from
  // the previous server would make the next bind fail.
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = port_80_of(address);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, backlog) == 0;
}

// Answers one connection on 127.0.0.1:80 with `reply`, then holds the
// connection for `hold` before closing it.
class CannedServer {
 public:
  // The socket listens before the constructor returns, so a client may connect at once and wait in
  // the queue until the thread accepts it. The reply is moved into the thread's own closure, and
  // the reference given to serve() stays valid for as long as the thread runs.
  explicit CannedServer(std::string reply, std::chrono::milliseconds hold = 0ms) {
    bound_ = listen_on_port_80(INADDR_LOOPBACK, 4, fd_);
    thread_ = std::thread([this, reply = std::move(reply), hold] { serve(reply, hold); });
  }
  // Shutting the listener down wakes a thread still blocked in accept, without which the join
  // would hang if no client ever came. The descriptor is closed only after the join, so its number
  // cannot be reused while the thread still works with it.
  ~CannedServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  bool bound() const { return bound_; }
  // The thread sets its flag after the last write to the request text, so the text no longer
  // changes once the flag is seen.
  std::string request() {
    thread_done_wait();
    return request_;
  }

 private:
  void thread_done_wait() {
    // 500 rounds of 10 ms: the wait gives up after about 5 seconds if no client has sent a
    // request.
    for (int i = 0; i < 500 && !served_.load(); ++i) std::this_thread::sleep_for(10ms);
  }
  void serve(const std::string& reply, std::chrono::milliseconds hold) {
    int conn = ::accept(fd_, nullptr, nullptr);
    if (conn < 0) return;
    char buffer[4096];
    // The head, and a body of the length it names.
    while (request_.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::recv(conn, buffer, sizeof buffer, 0);
      // The client closed or the read failed: go on with what has arrived.
      if (got <= 0) break;
      request_.append(buffer, static_cast<size_t>(got));
    }
    size_t length_at = request_.find("Content-Length: ");
    if (length_at != std::string::npos) {
      // The full size is the head, the 4 bytes of its blank line and the named length; 16 is the
      // length of the header's name with its colon and space. For the body "sealed" that asks for
      // 6 bytes past the blank line.
      size_t want = request_.find("\r\n\r\n") + 4 + std::stoul(request_.substr(length_at + 16));
      // Body bytes that came along with the head already count. The body is read to its end
      // because closing a socket with unread input can reset the connection and lose the reply.
      while (request_.size() < want) {
        ssize_t got = ::recv(conn, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request_.append(buffer, static_cast<size_t>(got));
      }
    }
    // Set before the reply goes out, so a client that has its answer need not wait for the hold to
    // pass before the request can be read.
    served_.store(true);
    for (size_t sent = 0; sent < reply.size();) {
      // One send may take only part of a long reply, hence the loop. The flag keeps a client that
      // hangs up early, as at the size bound, from killing the process with SIGPIPE.
      ssize_t n = ::send(conn, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    // Until the close that follows, the client sees neither data nor the end of the stream, so a
    // long hold plays a silent server.
    std::this_thread::sleep_for(hold);
    ::close(conn);
  }

  int fd_ = -1;
  bool bound_ = false;
  // Written by the server thread and polled by the test's thread, hence atomic.
  std::atomic<bool> served_{false};
  std::string request_;
  std::thread thread_;
};

// A listener on port 80 of every loopback address whose queue is full, so
// that the system drops every further connection's first segment and no
// connect to it is ever answered.
class UnansweringListener {
 public:
  UnansweringListener() {
    ready_ = listen_on_port_80(INADDR_ANY, 0, fd_);
    // One connection never accepted fills a queue of length 0.
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = port_80_of(INADDR_LOOPBACK);
    // This connect blocks until it is established, so the queue is already full when the
    // constructor returns.
    ready_ = ready_ && ::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~UnansweringListener() {
    ::close(filler_);
    ::close(fd_);
  }
  bool ready() const { return ready_; }

 private:
  int fd_ = -1;
  int filler_ = -1;
  bool ready_ = false;
};

// 127.0.0.first .. 127.0.0.last on `port`.
std::vector<SocketAddress> loopback_addresses(int first, int last, uint16_t port) {
  // Both ends count: 2 to 7 gives six addresses.
  std::vector<SocketAddress> out;
  for (int i = first; i <= last; ++i) out.push_back(SocketAddress::ipv4(127, 0, 0, static_cast<uint8_t>(i), port));
  return out;
}

// The whole body as the caller reads it, or the error's text.
std::string read_all(HttpsBody& body) {
  std::string out;
  for (;;) {
    Result<std::string> line = body.read_line();
    // An error is added in angle brackets after the text read before it, so a case can check both
    // the part that arrived and why it stopped.
    if (!line) return out + "<" + line.error().text + ">";
    // Lines keep their newline, so a blank line in the body is "\n" and only the end of the body
    // is empty.
    if (line.value().empty()) return out;
    out += line.value();
  }
}

struct Exchange {
  std::string outcome;  // "status|body", or "error: text"
  std::string request;
};

Exchange exchange(const std::string& reply, HttpsRequest request = {"GET", "http://127.0.0.1/x", std::nullopt, 10s}) {
  // The server has to outlive the reading of the body, which still comes from the connection after
  // https_request has returned. Its destructor frees port 80 for the next exchange.
  CannedServer server(reply);
  EXPECT_TRUE(server.bound());
  auto answer = https_request(request);
  Exchange out;
  if (!answer)
    out.outcome = "error: " + answer.error().text;
  else
    out.outcome = std::to_string(answer.value().status) + "|" + read_all(*answer.value().body);
  out.request = server.request();
  return out;
}

}  // namespace

TEST(HttpsClient, RepliesAndTheirBodies) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  struct Case {
    const char* what;
    std::string reply;
    std::string outcome;
  };
  // Chunk borders are not line borders: "ab\n", "cd\nx" and "y\n" come out as the lines ab, cd and
  // xy, the x being kept until its line is complete. A size of 10 is hexadecimal and promises 16
  // bytes, yet a stream that ends after 3 is a normal end. A bad chunk size shows up only while
  // the body is read, so the status 200 has already been given.
  const Case cases[] = {
      {"chunked, any case", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "200|hello"},
      {"gzip, chunked", "HTTP/1.1 200 OK\r\ntransfer-encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n", "200|hello"},
      {"chunk extension", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=x\r\nhello\r\n0\r\n",
       "200|hello"},
      {"chunks make lines", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab\n\r\n4\r\ncd\nx\r\n+2\r\ny\n\r\n0\r\n",
       "200|ab\ncd\nxy\n"},
      {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", "200|abc"},
      {"bad chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n", "200|<bad chunk>"},
      {"content length ignored", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world\nmore", "200|hello world\nmore"},
      {"status kept", "HTTP/1.1 404 Not Found\r\n\r\n", "404|"},
      {"plus sign", "HTTP/1.1 +201 Created\r\n\r\n", "201|"},
      {"one word", "HTTP/1.1\r\n\r\n", "error: bad reply"},
      {"too large", "HTTP/1.1 99999 Big\r\n\r\n", "error: bad reply"},
      {"nothing at all", "", "error: bad reply"},
      {"not utf-8", "HTTP/1.1 200 \xff\r\n\r\n", "error: stream did not contain valid UTF-8"},
      {"header not utf-8", "HTTP/1.1 200 OK\r\nX: \xc3\r\n\r\n", "error: stream did not contain valid UTF-8"},
      {"headers end with the stream", "HTTP/1.1 204 No Content\r\nX: y\r\n", "204|"},
  };
  for (const Case& c : cases) EXPECT_EQ(exchange(c.reply).outcome, c.outcome) << c.what;
}

TEST(HttpsClient, RequestText) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  Exchange post = exchange("HTTP/1.1 200 OK\r\n\r\n", {"POST", "http://127.0.0.1/tlabc", std::string("sealed"), 10s});
  EXPECT_EQ(post.request,
            "POST /tlabc HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: tolmarian\r\nConnection: close\r\n"
            "Content-Length: 6\r\nContent-Type: text/plain\r\n\r\nsealed");
  // An address without a path asks for "/", and a request without a body carries neither of the
  // two content headers.
  Exchange get = exchange("HTTP/1.1 200 OK\r\n\r\n", {"GET", "http://127.0.0.1", std::nullopt, 10s});
  EXPECT_EQ(get.request, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: tolmarian\r\nConnection: close\r\n\r\n");
}

TEST(HttpsClient, AddressesThatFailBeforeAnyByte) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  auto fail = [](const std::string& url) {
    auto answer = https_request({"GET", url, std::nullopt, 1s});
    return answer ? std::string("answered") : answer.error().text;
  };
  EXPECT_EQ(fail("ftp://127.0.0.1/"), "bad url");
  EXPECT_EQ(fail("https:/"), "bad url");
  // A port after the host is looked up as part of the name.
  EXPECT_NE(fail("http://127.0.0.1:8080/x"), "answered");
  EXPECT_NE(fail("http://127.0.0.1:8080/x"), "bad url");
  // Nothing listens inside the namespace, so both default ports refuse at once.
  EXPECT_EQ(fail("http://127.0.0.1/"), "Connection refused");
  EXPECT_EQ(fail("https://127.0.0.1/"), "Connection refused");
}

TEST(HttpsClient, BoundsOnLinesRepliesAndSilence) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  // 70 * 1024 is 71680 bytes, over the limit of 65536 for one line. The error takes the place of
  // the line, and none of its text is handed out.
  std::string long_line = "HTTP/1.1 200 OK\r\n\r\n" + std::string(70 * 1024, 'a') + "\n";
  EXPECT_EQ(exchange(long_line).outcome, "200|<line longer than 65536 bytes>");
  // Lines of 1001 bytes stay far below the line limit, so that only the total of 1100 * 1024
  // bytes, above 1048576, can end the reading.
  std::string line(1000, 'b');
  line += "\n";
  std::string big = "HTTP/1.1 200 OK\r\n\r\n";
  while (big.size() < 1100 * 1024) big += line;
  std::string outcome = exchange(big).outcome;
  // Lines read before the bound are still delivered, so only the end of the outcome is compared,
  // and a failure prints just the last 80 characters.
  EXPECT_TRUE(outcome.ends_with("<reply longer than 1048576 bytes>")) << outcome.substr(outcome.size() - 80);
  // A server that says nothing more: the read ends after the time-out.
  CannedServer silent("HTTP/1.1 200 OK\r\n\r\nfirst\n", 3s);
  auto start = std::chrono::steady_clock::now();
  auto answer = https_request({"GET", "http://127.0.0.1/", std::nullopt, 1s});
  ASSERT_TRUE(answer);
  // The server holds the connection for 3 s and the client waits 1 s. An error within 2.5 s
  // therefore comes from the client's own time-out, not from the server closing.
  EXPECT_EQ(read_all(*answer.value().body), "first\n<Connection timed out>");
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 2500ms);
}

TEST(HttpsClient, ConnectingStopsAtTheDeadlineWhateverTheAddressesLeft) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  UnansweringListener listener;
  ASSERT_TRUE(listener.ready());
  struct Case {
    const char* what;
    std::vector<SocketAddress> addresses;
    std::chrono::milliseconds per_attempt;
    std::chrono::milliseconds deadline;  // from the call
    std::string error;
    std::chrono::milliseconds at_least, below;
  };
  // Nothing listens on port 81, so the first address refuses at once and the second, on port 80,
  // never answers.
  std::vector<SocketAddress> refused_first = loopback_addresses(1, 1, 81);
  refused_first.push_back(loopback_addresses(2, 2, 80)[0]);
  // Six attempts of 5 s would take 30 s, but the shared deadline ends them after 600 ms. Three
  // attempts of 200 ms end after about 600 ms, long before their 5 s deadline. A deadline already
  // past gives a time-out even for an address that would refuse, which shows that no connect was
  // tried.
  const Case cases[] = {
      {"six silent addresses share the deadline", loopback_addresses(2, 7, 80), 5000ms, 600ms, "Connection timed out",
       550ms, 1500ms},
      {"each attempt within its own bound", loopback_addresses(2, 4, 80), 200ms, 5000ms, "Connection timed out", 550ms,
       1500ms},
      {"a spent deadline tries nothing", loopback_addresses(1, 1, 81), 5000ms, -1ms, "Connection timed out", 0ms, 200ms},
      {"a refusal, then silence until the deadline", refused_first, 5000ms, 400ms, "Connection timed out", 350ms,
       1300ms},
      {"the last refusal when time is left", loopback_addresses(1, 3, 81), 5000ms, 5000ms, "Connection refused", 0ms,
       1000ms},
  };
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    // The deadline is a point in time counted from the same start as the measurement, so both
    // bounds below apply to the whole call.
    auto connected = connect_first(c.addresses, c.per_attempt, start + c.deadline);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(connected) << c.what;
    EXPECT_EQ(connected.error().text, c.error) << c.what;
    EXPECT_GE(took, c.at_least) << c.what;
    EXPECT_LT(took, c.below) << c.what;
  }
}

TEST(HttpsClient, ARequestsDeadlineBoundsAllItsAddresses) {
  // The name gets four addresses, all of them silent, so the client has further ones to turn to
  // when an attempt gets no answer.
  ASSERT_NO_FATAL_FAILURE(nettest::use_hosts_lines(
      "127.0.0.2 relay.test\n127.0.0.3 relay.test\n127.0.0.4 relay.test\n127.0.0.5 relay.test\n"));
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  UnansweringListener listener;
  ASSERT_TRUE(listener.ready());
  auto start = std::chrono::steady_clock::now();
  // With 10 s for each of the four addresses this could last 40 s. The last value, 800 ms, limits
  // them all together.
  auto answer = https_request({"GET", "http://relay.test/x", std::nullopt, 10s, 800ms});
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, "Connection timed out");
  EXPECT_GE(took, 750ms);
  EXPECT_LT(took, 1800ms);
}

TEST(HttpsClient, ChunkSizeLines) {
  struct Case {
    const char* line;
    std::optional<uint64_t> size;
  };
  // Sizes are hexadecimal, so 1a is 26. Sixteen f digits are the largest value that fits 64 bits;
  // one digit more is refused instead of wrapping round to a small size.
  const Case cases[] = {{"5", 5},       {" 1a \r\n", 26}, {"+F;x=y", 15}, {"0", 0},
                        {"zz", {}},     {"", {}},         {";x", {}},     {"ffffffffffffffff", UINT64_MAX},
                        {"10000000000000000", {}},        {"-1", {}},     {"5 5", {}}};
  for (const Case& c : cases) EXPECT_EQ(parse_chunk_size(c.line), c.size) << c.line;
}

TEST(JsonStringField, PicksValuesOutOfEventLines) {
  std::string line = R"({"id":"Ab9","time":1,"event":"message","topic":"t","message":"x\"y\\z\n"})";
  EXPECT_EQ(json_string_field(line, "id"), "Ab9");
  EXPECT_EQ(json_string_field(line, "event"), "message");
  // The word also stands earlier in the line as the value of "event", but no colon follows it
  // there, so it is not taken for the key. A backslash is dropped and the character after it kept
  // as it is, so \n gives the letter n and not a newline.
  EXPECT_EQ(json_string_field(line, "message"), "x\"y\\zn");
  // Only a quoted value directly after the colon counts. A number, a space before the value or a
  // missing closing quote gives nothing, whereas an empty string is found and returned as empty.
  EXPECT_FALSE(json_string_field(line, "time"));
  EXPECT_FALSE(json_string_field(R"({"id": "Ab9"})", "id"));
  EXPECT_FALSE(json_string_field(R"({"id":"Ab9)", "id"));
  EXPECT_FALSE(json_string_field(R"({"id":"Ab9\)", "id"));
  EXPECT_EQ(json_string_field(R"({"id":""})", "id"), "");
}
