// HTTPS: a loopback server with a self-signed certificate is refused, since certificates are
// checked against the system's trust store, unless the caller names that certificate as its
// authority; with https only, a redirect to http is refused.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "download_file.h"
#include "download_file_test_server.h"

namespace {

namespace fs = std::filesystem;

// Serves `reply` (by default "ok") over TLS with a freshly made self-signed certificate for 127.0.0.1.
class self_signed_server {
public:
    explicit self_signed_server(std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
        : m_reply(std::move(reply)) {
        m_key = EVP_EC_gen("P-256");
        m_cert = X509_new();
        // The version field counts from zero, so 2 means X.509 v3, the version that allows
        // extensions such as the one added below.
        X509_set_version(m_cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        // Validity starts an hour in the past and ends a day ahead, so the certificate is already
        // valid when the client checks it.
        X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 86400);
        X509_set_pubkey(m_cert, m_key);
        X509_NAME* name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, and the signature below uses the certificate's own
        // key: that makes it self-signed.
        X509_set_issuer_name(m_cert, name);
        // The client connects by IP address, which is matched against an IP entry of the subject
        // alternative name. Without it the test that trusts this certificate would fail on the
        // host check.
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, const_cast<char*>("IP:127.0.0.1"));
        X509_add_ext(m_cert, san, -1);
        X509_EXTENSION_free(san);
        // The signature covers the fields set above, so it has to come after the last of them.
        X509_sign(m_cert, m_key, EVP_sha256());
        m_ctx = SSL_CTX_new(TLS_server_method());
        // The context takes its own references to certificate and key, so the destructor still
        // frees m_cert and m_key itself.
        SSL_CTX_use_certificate(m_ctx, m_cert);
        SSL_CTX_use_PrivateKey(m_ctx, m_key);

        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The thread starts last because run() uses the context and the listening socket.
        m_thread = std::thread([this] { run(); });
    }
    ~self_signed_server() {
        m_stop = true;
        // The thread has to end before the socket and the context it uses are released.
        m_thread.join();
        ::close(m_listen);
        SSL_CTX_free(m_ctx);
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/f"; }
    // The certificate in PEM form, to be trusted as its own authority.
    void write_certificate(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "w");
        PEM_write_X509(f, m_cert);
        std::fclose(f);
    }

private:
    void run() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            // One thread serves the clients in turn. The five-second receive limit keeps a client
            // that connects and stays silent from blocking it, and the destructor's join, for
            // good.
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            // A client that refuses the certificate breaks off the handshake. That connection is
            // dropped and the loop goes on to the next one.
            if (SSL_accept(ssl) == 1) {
                char buf[4096];
                // The request is read but not examined, as the reply is the same whatever was
                // asked.
                SSL_read(ssl, buf, sizeof buf);
                SSL_write(ssl, m_reply.data(), static_cast<int>(m_reply.size()));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(fd);
        }
    }

    std::string m_reply;
    EVP_PKEY* m_key = nullptr;
    X509* m_cert = nullptr;
    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

size_t collect(char* data, size_t size, size_t count, void* out) {
    // libcurl hands over size * count bytes without a terminating zero, and takes a different
    // return value as a failed write that aborts the transfer.
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

TEST(download_file, refuses_a_server_certificate_the_system_does_not_trust) {
    self_signed_server server;
    // The server itself works: a client that skips the check gets the body.
    std::string body;
    CURL* probe = curl_easy_init();
    curl_easy_setopt(probe, CURLOPT_URL, server.url().c_str());
    curl_easy_setopt(probe, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(probe, CURLOPT_PROXY, "");
    curl_easy_setopt(probe, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(probe, CURLOPT_WRITEDATA, &body);
    // This rules out a broken server as the reason for the refusal expected below.
    ASSERT_EQ(curl_easy_perform(probe), CURLE_OK);
    curl_easy_cleanup(probe);
    ASSERT_EQ(body, "ok");

    // The process id keeps test processes that run at the same time out of each other's folders.
    const auto dir = fs::temp_directory_path() / ("download-tls-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto path = (dir / "f").string();
    EXPECT_EQ(host::download_file(server.url(), path, {}), "Failed to GET from '" + server.url() + "'");
    // A refused download leaves neither the destination nor a temporary file behind.
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

TEST(download_file, trusts_a_server_signed_by_the_authority_it_is_given) {
    self_signed_server server;
    const auto dir = fs::temp_directory_path() / ("download-tls-ca-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    server.write_certificate((dir / "ca.pem").string());
    host::download_options options;
    options.ca_file = (dir / "ca.pem").string();
    options.protocols = "https";
    // download_file returns an error message on failure, so nullopt means success.
    EXPECT_EQ(host::download_file(server.url(), (dir / "f").string(), {}, options), std::nullopt);
    std::ifstream in(dir / "f");
    std::string body;
    std::getline(in, body);
    EXPECT_EQ(body, "ok");
    fs::remove_all(dir);
}

TEST(download_file, https_only_refuses_a_redirect_to_http) {
    // This server would answer with 200, so a client that followed the redirect would succeed and
    // leave a recorded request.
    dltest::http_server plain([](auto&, dltest::connection& c) { c.send(dltest::response(200, "plain")); });
    self_signed_server server("HTTP/1.1 302 Found\r\nLocation: " + plain.url("/f") +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const auto dir = fs::temp_directory_path() / ("download-tls-redirect-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // With the certificate trusted, the first request gets through, and the failure comes from the
    // redirect to http.
    server.write_certificate((dir / "ca.pem").string());
    host::download_options options;
    options.ca_file = (dir / "ca.pem").string();
    options.protocols = "https";
    EXPECT_EQ(host::download_file(server.url(), (dir / "f").string(), {}, options),
              "Failed to GET from '" + server.url() + "'");
    // The redirect is refused before a request is sent, not after the plain answer has arrived.
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_FALSE(fs::exists(dir / "f"));
    fs::remove_all(dir);
}

}  // namespace
