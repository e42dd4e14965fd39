#pragma once
// LoopbackServer: a cpp-httplib server on 127.0.0.1 and a free port, run on its own thread for one
// test, stopped when the test ends. Register routes on server(), then start(). Handlers that wait (stalls,
// trickles) check stopping() so that the server always shuts down promptly.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

namespace nmtest {

class LoopbackServer {
  public:
    LoopbackServer() { port_ = server_.bind_to_any_port("127.0.0.1"); }
    void start() {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LoopbackServer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    bool stopping() const { return stopping_; }
    // Sleeps up to ms, waking early when the server stops.
    void pause(int ms) const {
        for (int i = 0; i < ms / 10 && !stopping_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
};

}  // namespace nmtest
