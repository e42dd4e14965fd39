// WebClient against a server on 127.0.0.1: a good download lands whole and atomically; refusals,
// failures, stalls, trickles, oversending and bad redirects end within the limits with an error and
// leave the target as it was.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "engine/net/WebClient.h"
#include "support/LoopbackServer.h"
#include "support/PumpUntil.h"
#include "support/SelfSignedCert.h"
#include "support/TempDir.h"
#include "support/TestPng.h"

namespace {

using engine::net::RequestLimits;
using engine::net::WebClient;
using engine::net::WebResult;

// Runs a real WebClient against a local HTTP server whose routes answer well, fail, stall, drip or
// redirect. SetUp permits loopback http, adds the routes and starts the server; TearDown stops the
// client and withdraws the permission. The fetch and download helpers turn the asynchronous calls
// into blocking ones by pumping the client until the callback has stored its result. Handlers run
// on the server's own threads, so the hit counter they share with the tests is atomic.
class WebClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::instance().set("net.allowLoopbackHttp", "true");
        auto& s = server.server();
        s.Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("hello world", "text/plain");
        });
        s.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.status = 404;
            res.set_content("no such file", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "application/octet-stream");
        });
        // No length announced: the cap has to stop the body as it arrives.
        s.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                    const std::string block(1024, 'y');
                    // Returning false ends the body, so the handler stops when the server is
                    // shutting down or the client has hung up.
                    return !server.stopping() && sink.write(block.data(), block.size());
                });
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // The pause is far longer than the 1500 ms limit used below, so the client has to give
            // up first.
            server.pause(5000);
            res.set_content("late", "text/plain");
        });
        s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                // One byte every 100 ms keeps the transfer from ever going quiet, so a check for
                // idle connections would not end it; the limit on total time must.
                server.pause(100);
                return !server.stopping() && sink.write("z", 1);
            });
        });
        s.Get("/to-ok", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(server.url("/ok"));
        });
        s.Get("/to-remote-http", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://cdn.example.com/a.png");
        });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // The target is relative and leads back to the same route, so the client must both resolve
        // it and count its hops.
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server.start();
    }
    void TearDown() override {
        // The client stops before the fixture's members are destroyed, so no transfer is still
        // using the folder or the server.
        client.shutdown();
        engine::Settings::instance().set("net.allowLoopbackHttp", "false");
    }

    WebResult fetch(const std::string& path, RequestLimits limits = {}) {
        std::optional<WebResult> got;
        client.fetchText(
            server.url(path), [&](WebResult& r) { got = r; }, limits);
        EXPECT_TRUE(nmtest::pumpUntil(client, [&] { return got.has_value(); })) << path;
        // If the wait ran out, the expectation above has already failed; an empty result then lets
        // the test go on without reading an empty optional.
        return got.value_or(WebResult{});
    }
    WebResult download(const std::string& url, const std::filesystem::path& target,
                       RequestLimits limits = {}) {
        std::optional<WebResult> got;
        client.download(
            url, target, [&](WebResult& r) { got = r; }, limits);
        EXPECT_TRUE(nmtest::pumpUntil(client, [&] { return got.has_value(); })) << url;
        return got.value_or(WebResult{});
    }

    nmtest::LoopbackServer server;
    WebClient client;
    nmtest::TempDir dir{"web"};
    std::atomic<int> hits{0};
};

TEST_F(WebClientTest, DownloadLandsWholeAndLeavesNoTemporaryFile) {
    const WebResult r = download(server.url("/ok"), dir / "a.txt");
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.written) << r.writeError;
    // The body "hello world" is 11 bytes long.
    EXPECT_EQ(r.bytes, 11u);
    EXPECT_EQ(nmtest::readFile(dir / "a.txt"), "hello world");
    // Counting from the folder's iterator to a default one, which marks the end, gives the number
    // of entries. Only a.txt may be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file left";

    const WebResult text = fetch("/to-ok");
    EXPECT_TRUE(text.ok()) << "a redirect to an allowed address is followed: " << text.error;
    EXPECT_EQ(text.body, "hello world");
}

TEST_F(WebClientTest, FailedDownloadKeepsTheOldFile) {
    nmtest::writeFile(dir / "a.txt", "old");
    const WebResult notFound = download(server.url("/missing"), dir / "a.txt");
    // A 404 is a complete HTTP answer, so it shows in the response code and not as an error. The
    // old file must survive all the same.
    EXPECT_TRUE(notFound.error.empty());
    EXPECT_EQ(notFound.responseCode, 404);
    EXPECT_FALSE(notFound.written);
    EXPECT_EQ(nmtest::readFile(dir / "a.txt"), "old");

    RequestLimits small;
    // The route sends 4096 bytes, so the cap is passed before the body is complete.
    small.maxBytes = 1000;
    const WebResult big = download(server.url("/big"), dir / "a.txt", small);
    EXPECT_NE(big.error.find("over the cap"), std::string::npos) << big.error;
    EXPECT_EQ(nmtest::readFile(dir / "a.txt"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file left";
}

// Each hostile answer ends in an error within the limits given (short ones, to keep the test fast).
TEST_F(WebClientTest, HostileServersEndInErrorsWithinTheLimits) {
    RequestLimits limits;
    limits.totalTimeoutMs = 1500;
    limits.maxBytes = 64 * 1024;
    struct Case {
        const char* path;
        const char* reason;
    };
    // The reasons are fragments of the error text. "imeout" leaves out the first letter so that
    // either case matches.
    const Case cases[] = {
        {"/endless", "over the cap"},     {"/stall", "imeout"},  // libcurl: "Timeout was reached"
        {"/trickle", "imeout"},           {"/to-remote-http", "refused redirect"},
        {"/to-file", "refused redirect"}, {"/loop", "more than 3 redirects"},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const WebResult r = fetch(c.path, limits);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.path << ": " << r.error;
        EXPECT_FALSE(r.ok()) << c.path;
        EXPECT_TRUE(r.body.empty()) << c.path;
        // The margin over 1.5 s allows for a slow machine, yet still catches a client that waits
        // without a limit.
        EXPECT_LT(seconds, 5.0) << c.path << " must end near the 1.5 s limit";
    }
}

TEST_F(WebClientTest, RefusedAddressesNeverReachTheNetwork) {
    // Undoes the permission given in SetUp while the server keeps running, so the zero hit count
    // shows that the refusal came before any request.
    engine::Settings::instance().set("net.allowLoopbackHttp", "false");
    const WebResult r = fetch("/ok");
    EXPECT_NE(r.error.find("plain http is not allowed"), std::string::npos) << r.error;
    EXPECT_EQ(hits.load(), 0);

    const WebResult file = download("file:///etc/hostname", dir / "h.txt");
    EXPECT_NE(file.error.find("not allowed"), std::string::npos) << file.error;
    EXPECT_FALSE(std::filesystem::exists(dir / "h.txt"));
}

TEST_F(WebClientTest, ClosedPortIsANetworkError) {
    std::string closedUrl;
    {
        // The inner scope destroys the server before the request is made, leaving a port number
        // that was valid a moment ago.
        nmtest::LoopbackServer gone;  // started and stopped: nothing listens there afterwards
        gone.start();
        closedUrl = gone.url("/ok");
    }
    std::optional<WebResult> got;
    client.fetchText(closedUrl, [&](WebResult& r) { got = r; });
    ASSERT_TRUE(nmtest::pumpUntil(client, [&] { return got.has_value(); }));
    EXPECT_FALSE(got->error.empty());
    // No HTTP answer arrived, so there is no status to report.
    EXPECT_EQ(got->responseCode, 0);
}

TEST_F(WebClientTest, ShutdownDropsCallbacksAndAcceptsNewWork) {
    bool called = false;
    client.fetchText(server.url("/stall"), [&](WebResult&) { called = true; });
    // Gives the transfer time to start, so that shutdown meets one under way and not merely one in
    // the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto started = std::chrono::steady_clock::now();
    client.shutdown();  // aborts the stalled transfer
    // The route pauses for 5 seconds, so a shutdown that waited for the answer would miss this
    // bound.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 3.0);
    // A finished result left in the queue would be delivered here and set the flag.
    client.dispatchFinished();
    EXPECT_FALSE(called);
    EXPECT_EQ(client.pending(), 0u);
    EXPECT_TRUE(fetch("/ok").ok());
}

TEST_F(WebClientTest, TexturesLoadOffTheMainThread) {
    nmtest::writeFile(dir / "a.png", nmtest::makePng(8, 4));
    nmtest::writeFile(dir / "b.png", "not an image at all");
    std::optional<engine::net::TextureResult> good, bad;
    client.loadTexture(dir / "a.png", [&](engine::net::TextureResult& r) { good = r; });
    client.loadTexture(dir / "b.png", [&](engine::net::TextureResult& r) { bad = r; });
    // Waits for both results, so the order in which the two loads finish doesn't matter.
    ASSERT_TRUE(nmtest::pumpUntil(client, [&] { return good && bad; }));
    ASSERT_TRUE(good->texture) << good->error;
    EXPECT_EQ(good->texture->width, 8);
    // This counts decoded pixels at four bytes each, 8 x 4 x 4 = 128, and not the size of the
    // file.
    EXPECT_EQ(good->bytes, 8u * 4u * 4u);
    EXPECT_FALSE(bad->texture);
    EXPECT_NE(bad->error.find("not a PNG"), std::string::npos) << bad->error;
}

}  // namespace

namespace {

// Certificate checks are always on: a TLS server on 127.0.0.1 with a self-signed certificate is
// refused, with no body received.
TEST(WebClientTls, SelfSignedCertificateIsRefused) {
    nmtest::TempDir dir("tls");
    ASSERT_TRUE(nmtest::writeSelfSignedCert(dir.path()));
    httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> hits{0};
    server.Get("/ok", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("secret", "text/plain");
    });
    // Binding comes before the thread starts, so the port is known here and the thread only has to
    // listen.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    // Waits at most 200 x 5 ms, about one second, for the server to come up.
    for (int i = 0; i < 200 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    WebClient client;
    std::optional<WebResult> got;
    client.fetchText("https://127.0.0.1:" + std::to_string(port) + "/ok", [&](WebResult& r) { got = r; });
    // The outcome is kept and asserted only after the join. An assertion failing here would leave
    // the function with the thread still joinable, and its destructor would end the whole process.
    const bool done = nmtest::pumpUntil(client, [&] { return got.has_value(); });
    server.stop();
    thread.join();
    ASSERT_TRUE(done);
    EXPECT_FALSE(got->error.empty());
    EXPECT_TRUE(got->body.empty());
    EXPECT_EQ(hits.load(), 0) << "no request is sent over an unverified connection";
}

}  // namespace
