/*
 * Serves canned answers over real TLS on a loopback port. The constructor makes a throwaway
 * authority and a server certificate, binds the listener and starts an accept thread, which hands
 * each connection to a thread of its own. That thread reads one request head, records it, looks up
 * its path in the route table and writes the answer, cut short or paced as the route asks. One
 * mutex guards the routes, the recorded requests and the list of connection threads, while an
 * atomic flag tells the threads to stop.
 */
#include "update/testing/https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vexa_pdf_reader::update::testing {
namespace {

// Limits accepting only: connections already handed to a thread carry on past it.
constexpr auto kLifetime = std::chrono::seconds(60);
constexpr int kSocketTimeoutSeconds = 10;

// Prints OpenSSL's queued errors first, since the exception carries only the name of the failed
// step.
[[noreturn]] void fail(const char* what) {
  ERR_print_errors_fp(stderr);
  throw std::runtime_error(std::string("test HTTPS server: ") + what);
}

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// The context gives OpenSSL the certificates from which it computes values such as "hash" (from
// the subject's key) and "keyid" (from the issuer). X509_add_ext stores a copy, so the extension
// made here is freed afterwards.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension || X509_add_ext(cert, extension, -1) != 1) fail("extension");
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `common_name`, signed by `issuer_key`
// (self-signed when `issuer` is null).
Cert make_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial,
                      bool authority) {
  Cert cert(X509_new());
  if (!cert) fail("certificate");
  // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Starting an hour in the past tolerates small clock differences between server and client.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // A self-signed certificate is its own issuer, so its subject must already be set when the
  // issuer name is copied from it.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (authority) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // Needs the issuer's subject key identifier, which the authority received through the "hash"
    // extension when it was made; the authority must therefore be created first.
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // Wine's certificate check matches host names only, never addresses:
    // the Windows tests reach the same server as "localhost".
    add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  // Signing comes last because the signature covers all the fields and extensions set above.
  if (X509_sign(cert.get(), issuer_key, EVP_sha256()) <= 0) fail("signing");
  return cert;
}

std::string reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Returns false as soon as the connection fails. SSL_write takes an int length, so larger data
// goes out in slices of at most 1 MiB.
bool write_all(SSL* ssl, std::string_view bytes) {
  while (!bytes.empty()) {
    int count = SSL_write(ssl, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace

// Defined here so that the header needs no OpenSSL types. SSL_CTX_free accepts null, so a
// constructor that fails before the context exists still cleans up.
struct HttpsServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

HttpsServer::HttpsServer(const std::filesystem::path& folder) : tls_(std::make_unique<Tls>()) {
  // A client that hangs up mid-body must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);

  Key ca_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  if (!ca_key || !server_key) fail("keys");
  Cert ca = make_certificate(ca_key.get(), "Vexa updater test authority", nullptr, ca_key.get(), 1, true);
  // Signed with the authority's key, so a client that trusts only the PEM file below can verify
  // it.
  Cert server = make_certificate(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), 2, false);

  ca_file_ = folder / "test-authority.pem";
  FILE* pem = std::fopen(ca_file_.c_str(), "w");
  if (!pem || PEM_write_X509(pem, ca.get()) != 1) fail("authority file");
  std::fclose(pem);

  // The context takes its own references to the certificate and key, so the local owners may
  // release theirs when the constructor ends.
  tls_->context = SSL_CTX_new(TLS_server_method());
  if (!tls_->context || SSL_CTX_use_certificate(tls_->context, server.get()) != 1 ||
      SSL_CTX_use_PrivateKey(tls_->context, server_key.get()) != 1) {
    fail("context");
  }

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which lets the system choose a free one; getsockname then reports it.
  // Servers running side by side thus never compete for a fixed port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    fail("listening socket");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the listener and the TLS context at once.
  acceptor_ = std::thread([this] { accept_loop(); });
}

// Joins the acceptor first, so no connection thread can be added after the list is taken. All
// threads must end before the members they use are destroyed.
HttpsServer::~HttpsServer() {
  stopping_ = true;
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> connections;
  {
    // The list is swapped out and joined without the lock: serve() takes the same lock, so joining
    // while holding it could deadlock.
    std::lock_guard guard(lock_);
    connections.swap(connections_);
  }
  for (auto& connection : connections) connection.join();
}

// May be called while the server runs, for instance to publish a redirect that contains port(). A
// second route for the same path replaces the first.
void HttpsServer::route(const std::string& path, Route route) {
  std::lock_guard guard(lock_);
  routes_[path] = std::move(route);
}

platform::ReleaseFeed HttpsServer::feed(const std::string& repository) const {
  return platform::ReleaseFeed{
      .host = "127.0.0.1", .port = port_, .repository = repository, .certificate_authority = ca_file_};
}

std::vector<SeenRequest> HttpsServer::requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

void HttpsServer::accept_loop() {
  auto deadline = std::chrono::steady_clock::now() + kLifetime;
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{.fd = listener_, .events = POLLIN, .revents = 0};
    // Waiting at most 50 ms at a time lets the loop notice the stop flag and the deadline even
    // when no client connects.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    timeval timeout{.tv_sec = kSocketTimeoutSeconds, .tv_usec = 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Held while the thread is added, since the destructor takes the list under the same lock.
    std::lock_guard guard(lock_);
    connections_.emplace_back([this, socket] { serve(socket); });
  }
}

void HttpsServer::serve(int socket) {
  SSL* ssl = SSL_new(tls_->context);
  SSL_set_fd(ssl, socket);
  // Every way out of serve() goes through here, so the SSL object and the socket are released
  // exactly once. A close notification is sent only after a complete exchange.
  auto finish = [&](bool clean) {
    if (clean) SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(socket);
  };
  if (SSL_accept(ssl) != 1) return finish(false);

  std::string head;
  char buffer[4096];
  // A request may arrive in several reads, so reading goes on until the blank line that ends the
  // headers, or until 64 KiB have been collected.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    int count = SSL_read(ssl, buffer, sizeof buffer);
    if (count <= 0) return finish(false);
    head.append(buffer, static_cast<std::size_t>(count));
  }

  SeenRequest seen;
  auto line_end = head.find("\r\n");
  std::string request_line = head.substr(0, line_end);
  auto first_space = request_line.find(' ');
  auto second_space = request_line.find(' ', first_space + 1);
  if (first_space != std::string::npos && second_space != std::string::npos) {
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives "/a".
    seen.path = request_line.substr(first_space + 1, second_space - first_space - 1);
  }
  for (auto start = line_end + 2; start < head.size();) {
    auto end = head.find("\r\n", start);
    if (end == std::string::npos || end == start) break;
    std::string line = head.substr(start, end - start);
    if (auto colon = line.find(':'); colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      // Header names are case-insensitive in HTTP; lower-casing them lets tests look them up under
      // one spelling.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      seen.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    start = end + 2;
  }

  // Unknown paths get this 404 with an empty body. A found route is copied under the lock, so
  // route() may replace it while this answer is still being sent.
  Route route{.status = 404};
  {
    std::lock_guard guard(lock_);
    requests_.push_back(seen);
    if (auto found = routes_.find(seen.path); found != routes_.end()) route = found->second;
  }

  std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + reason_phrase(route.status) + "\r\n";
  if (route.chunked) {
    response += "Transfer-Encoding: chunked\r\n";
  } else if (route.announce_length) {
    // An explicit announced length wins over the real size, which lets a test promise more bytes
    // than arrive.
    response += "Content-Length: " + std::to_string(route.announced_length.value_or(route.body.size())) + "\r\n";
  }
  for (const auto& [name, value] : route.headers) response += name + ": " + value + "\r\n";
  response += "Connection: close\r\n\r\n";
  if (!write_all(ssl, response)) return finish(false);

  std::string_view body(route.body);
  // With a 10-byte body and sent_bytes = 4, cut is true and 4 bytes go out under a Content-Length
  // of 10. A sent_bytes of 10 or more sends everything.
  const bool cut = route.sent_bytes && *route.sent_bytes < body.size();
  body = body.substr(0, route.sent_bytes.value_or(body.size()));
  // Zero means the whole body in one piece; the loop runs only for a non-empty body, so each pass
  // makes progress.
  std::size_t piece = route.piece == 0 ? body.size() : route.piece;
  while (!body.empty() && !stopping_) {
    std::string_view part = body.substr(0, piece);
    if (route.chunked) {
      char size[32];
      // Chunk sizes are hexadecimal: a 4096-byte piece is preceded by "1000".
      std::snprintf(size, sizeof size, "%zx\r\n", part.size());
      if (!write_all(ssl, size) || !write_all(ssl, part) || !write_all(ssl, "\r\n")) return finish(false);
    } else if (!write_all(ssl, part)) {
      return finish(false);
    }
    body.remove_prefix(part.size());
    if (route.pause.count() > 0) std::this_thread::sleep_for(route.pause);
  }
  // The zero-length chunk marks a complete body, so a cut answer omits it and the client can tell
  // that the end is missing.
  if (route.chunked && !cut && !write_all(ssl, "0\r\n\r\n")) return finish(false);
  finish(true);
}

}  // namespace vexa_pdf_reader::update::testing
