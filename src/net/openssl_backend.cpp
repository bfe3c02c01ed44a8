// The one file of the network layer that speaks to the TLS and crypto
// library: the relay's TLS client, SHA-256, ChaCha20-Poly1305 and wiping.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "net/crypto.h"
#include "net/tls.h"

namespace tolmar {

namespace {

// The rendezvous threads may still be inside the library while the process
// exits; the library's own clean-up at exit would free what they use. Set
// before main, ahead of any other use of the library.
const bool LIBRARY_READY = OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// The library's queued errors as one text; `fallback` when it has none.
std::string library_error_text(std::string_view fallback) {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char one[256];
    ERR_error_string_n(code, one, sizeof one);
    text += (text.empty() ? "" : "; ") + std::string(one);
  }
  return text.empty() ? std::string(fallback) : text;
}

struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Letters, digits, '-' and '_' in dot-separated labels of 1..63, with one
// trailing dot allowed: what a certificate's DNS name can match.
bool is_dns_name(std::string_view name) {
  if (name.ends_with('.')) name.remove_suffix(1);
  if (name.empty() || name.size() > 253) return false;
  size_t label = 0;
  for (char c : name) {
    bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (!word || ++label > 63) {
      return false;
    }
  }
  return label > 0;
}

class TlsStream final : public ByteStream {
 public:
  TlsStream(std::unique_ptr<TcpStream> tcp, std::unique_ptr<SSL_CTX, CtxFree> ctx, std::unique_ptr<SSL, SslFree> ssl)
      : tcp_(std::move(tcp)), ctx_(std::move(ctx)), ssl_(std::move(ssl)) {}

  // Runs one library call until it gets through, waiting on the socket
  // for what the library says it needs. `call` answers the library's
  // return value; a positive one is done.
  template <class Call>
  Result<int> drive(Call call, SteadyInstant until) {
    for (;;) {
      ERR_clear_error();
      int result = call();
      if (result > 0) return result;
      int why = SSL_get_error(ssl_.get(), result);
      if (why == SSL_ERROR_ZERO_RETURN) return 0;
      if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) {
        WaitFor direction = why == SSL_ERROR_WANT_READ ? WaitFor::reading : WaitFor::writing;
        if (Status ready = tcp_->wait_until_ready(direction, until); !ready) return ready.error();
        continue;
      }
      return Error{failure_text(why)};
    }
  }

  Status handshake(SteadyInstant until) {
    Result<int> done = drive([&] { return SSL_connect(ssl_.get()); }, until);
    if (!done) return done.error();
    if (done.value() == 0) return Error{"the server closed the connection during the TLS handshake"};
    return ok_status();
  }

  Result<size_t> read_some(std::span<uint8_t> buffer, SteadyInstant until) override {
    size_t got = 0;
    Result<int> done = drive([&] { return SSL_read_ex(ssl_.get(), buffer.data(), buffer.size(), &got); }, until);
    if (!done) return done.error();
    return done.value() > 0 ? got : size_t{0};
  }

  Status write_all(std::span<const uint8_t> bytes, SteadyInstant until) override {
    while (!bytes.empty()) {
      size_t sent = 0;
      Result<int> done = drive([&] { return SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &sent); }, until);
      if (!done) return done.error();
      if (done.value() == 0 || sent == 0) return Error{"failed to write whole buffer"};
      bytes = bytes.subspan(sent);
    }
    return ok_status();
  }

 private:
  std::string failure_text(int why) {
    long verify = SSL_get_verify_result(ssl_.get());
    std::string text = library_error_text(why == SSL_ERROR_SYSCALL ? "the connection broke" : "TLS failure");
    if (verify != X509_V_OK) text += " (" + std::string(X509_verify_cert_error_string(verify)) + ")";
    return text;
  }

  std::unique_ptr<TcpStream> tcp_;
  std::unique_ptr<SSL_CTX, CtxFree> ctx_;
  std::unique_ptr<SSL, SslFree> ssl_;
};

// A fresh client configuration for one connection.
Result<std::unique_ptr<SSL_CTX, CtxFree>> relay_tls_config() {
  std::unique_ptr<SSL_CTX, CtxFree> ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return Error{library_error_text("cannot make a TLS context")};
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  // Servers that close without a closing alert end a close-delimited body.
  SSL_CTX_set_options(ctx.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1)
    return Error{library_error_text("cannot read the system's certificates")};
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  return ctx;
}

// The name the certificate must carry: an IP address or a DNS name.
Status set_server_name(SSL* ssl, const std::string& server_name) {
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, server_name.c_str()) == 1) return ok_status();
  ERR_clear_error();
  if (!is_dns_name(server_name)) return Error{"invalid server name: " + server_name};
  if (SSL_set_tlsext_host_name(ssl, server_name.c_str()) != 1 || SSL_set1_host(ssl, server_name.c_str()) != 1)
    return Error{library_error_text("cannot set the server name")};
  return ok_status();
}

}  // namespace

Result<std::unique_ptr<ByteStream>> open_tls_client(std::unique_ptr<TcpStream> connection,
                                                    const std::string& server_name, SteadyInstant until) {
  if (!LIBRARY_READY) return Error{library_error_text("the TLS library did not start")};
  auto ctx = relay_tls_config();
  if (!ctx) return ctx.error();
  std::unique_ptr<SSL, SslFree> ssl(SSL_new(ctx.value().get()));
  if (!ssl) return Error{library_error_text("cannot make a TLS connection")};
  if (Status named = set_server_name(ssl.get(), server_name); !named) return named.error();
  if (SSL_set_fd(ssl.get(), connection->native_handle()) != 1)
    return Error{library_error_text("cannot attach the TLS connection")};
  auto stream = std::make_unique<TlsStream>(std::move(connection), std::move(ctx.value()), std::move(ssl));
  if (Status shaken = stream->handshake(until); !shaken) return shaken.error();
  return std::unique_ptr<ByteStream>(std::move(stream));
}

Sha256Hash sha256_of(std::span<const std::span<const uint8_t>> parts) {
  Sha256Hash out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Only memory exhaustion makes SHA-256 fail; that ends the program elsewhere too.
  if (!ctx) std::abort();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (std::span<const uint8_t> part : parts) EVP_DigestUpdate(ctx, part.data(), part.size());
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, out.data(), &length);
  EVP_MD_CTX_free(ctx);
  return out;
}

std::vector<uint8_t> aead_seal(const AeadKey& key, const AeadNonce& nonce, std::span<const uint8_t> plain) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || plain.size() > static_cast<size_t>(INT_MAX)) std::abort();
  std::vector<uint8_t> out(plain.size() + AEAD_TAG_BYTES);
  int length = 0;
  int tail = 0;
  bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()) == 1 &&
            EVP_EncryptUpdate(ctx.get(), out.data(), &length, plain.data(), static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), out.data() + length, &tail) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, AEAD_TAG_BYTES, out.data() + plain.size()) == 1;
  // The cipher cannot fail on valid sizes; a failure here is a broken library.
  if (!ok) std::abort();
  return out;
}

std::optional<std::vector<uint8_t>> aead_open(const AeadKey& key, const AeadNonce& nonce,
                                              std::span<const uint8_t> sealed) {
  if (sealed.size() < AEAD_TAG_BYTES || sealed.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  size_t text_size = sealed.size() - AEAD_TAG_BYTES;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) std::abort();
  std::vector<uint8_t> tag(sealed.begin() + static_cast<std::ptrdiff_t>(text_size), sealed.end());
  std::vector<uint8_t> out(text_size + AEAD_TAG_BYTES);
  int length = 0;
  int tail = 0;
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()) == 1 &&
            EVP_DecryptUpdate(ctx.get(), out.data(), &length, sealed.data(), static_cast<int>(text_size)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, AEAD_TAG_BYTES, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), out.data() + length, &tail) == 1;
  if (!ok) {
    wipe_bytes(out);
    return std::nullopt;
  }
  out.resize(text_size);
  return out;
}

void wipe_bytes(std::span<uint8_t> bytes) { OPENSSL_cleanse(bytes.data(), bytes.size()); }

}  // namespace tolmar
