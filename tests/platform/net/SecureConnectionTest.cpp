/*
 * Checks that an HTTPS load ends at the certificate, before any request is answered. A local
 * server signs its own certificate and listens on a thread of its own; the test loads its URL and
 * expects an error, no status code and an untouched answer counter.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <memory>
#include <thread>

#include "NetTestSupport.h"
#include "platform/testing/TestHome.h"

using platform::Error;
using platform::HttpRequest;

namespace {

// An HTTPS server on 127.0.0.1 whose certificate nobody vouches for.
class SelfSignedServer {
 public:
  SelfSignedServer() {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    // The version field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    // Valid from now for 3600 seconds, so the dates give no ground for the refusal.
    X509_gmtime_adj(X509_getm_notBefore(cert_), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed. Signing comes
    // last because the signature covers all the fields set above.
    X509_set_issuer_name(cert_, name);
    X509_sign(cert_, key_, EVP_sha256());
    server_ = std::make_unique<httplib::SSLServer>(cert_, key_);
    server_->Get("/.*", [this](const httplib::Request&, httplib::Response& res) {
      ++answered_;
      res.set_content("secret", "text/plain");
    });
    // Binding happens before the thread starts, so port_ is already known when url() is called.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }
  ~SelfSignedServer() {
    // The order matters: stop() ends the listening loop, join() waits for the thread, which must
    // not be destroyed while joinable, and the certificate and key are freed after that.
    server_->stop();
    thread_.join();
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
  int answered() const { return answered_; }

 private:
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  // Atomic because the server's threads count while the test's thread reads.
  std::atomic<int> answered_{0};
};

}  // namespace

TEST(SecureConnectionTest, UntrustedCertificateIsRefused) {
  platform::testing::TestHome home;
  SelfSignedServer server;
  auto outcome = nettest::load(HttpRequest(server.url()));
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), Error::kServerCertificateUntrusted);
  EXPECT_EQ(outcome.response.statusCode, 0);
  // The load must fail during the handshake; a client that checked the certificate after sending
  // would leave 1 here.
  EXPECT_EQ(server.answered(), 0);
}
