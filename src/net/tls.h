#pragma once
// The relay's TLS client, implemented in openssl_backend.cpp: TLS 1.2 or
// 1.3 with the library's default suites and groups, the server verified
// against the system's certificate store (SSL_CERT_FILE and SSL_CERT_DIR
// name others) and against the server name; no client certificate. There
// is no way to turn verification off.
#include <memory>
#include <string>

#include "net/byte_stream.h"
#include "net/tcp.h"
#include "runtime/result.h"

namespace tolmar {

// The handshake over `connection` for `server_name` (a host name, or an
// IP address checked against the certificate's addresses), done by
// `until`. Fails with the TLS client's message, also for a name that is no
// valid server name.
Result<std::unique_ptr<ByteStream>> open_tls_client(std::unique_ptr<TcpStream> connection,
                                                    const std::string& server_name, SteadyInstant until);

}  // namespace tolmar
