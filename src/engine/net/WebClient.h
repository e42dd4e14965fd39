#pragma once
// WebClient: HTTP(S) requests over libcurl on a worker thread, and PNG loads off the main thread.
// Finished work is handed back through a locked queue; dispatchFinished() runs the callbacks on
// the main thread (NetPump calls it once per frame).
//
// Contract
// - https only; plain http only to 127.0.0.1 when the setting net.allowLoopbackHttp is true at the
//   time of the call. Certificate and host checks are always on.
// - Connect timeout 5 s, whole request 20 s (all redirects included), at most 3 redirects, each
//   held to the same address rule, a size cap on every body. Tighter limits may be passed.
// - download() writes the body to a hidden temporary file beside the target and renames it into
//   place only after a complete 200 response; otherwise the target is left as it was.
// - Every request ends in exactly one callback, within the limits, whatever the server does.
// - Callbacks run on the main thread only. The caller keeps what a callback touches alive, or
//   guards it (a weak pointer): a callback may arrive after its requester has gone.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"  // EngineSystem, for NetPump
#include "engine/net/Png.h"
#include "engine/net/Texture.h"

namespace engine::net {

struct RequestLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 20000;
    int maxRedirects = 3;
    std::uint64_t maxBytes = 4u << 20;  // bytes of the body
};

struct WebResult {
    // Network-level failure (refused address, no connection, timeout, over the cap, too many or
    // bad redirects); empty when a response arrived.
    std::string error;
    long responseCode = 0;
    std::uint64_t bytes = 0;  // body bytes received from the final response
    std::string body;         // fetchText only
    // download only: whether the body is now in the target file, and why not when it is not.
    bool written = false;
    std::string writeError;

    bool ok() const { return error.empty() && responseCode == 200; }
};

struct TextureResult {
    std::shared_ptr<Texture> texture;  // empty on failure
    std::string error;
    std::uint64_t bytes = 0;  // decoded bytes (width * height * 4)
};

class WebClient {
  public:
    using Callback = std::function<void(WebResult&)>;
    using TextureCallback = std::function<void(TextureResult&)>;

    // The process's client. Tests may make their own.
    static WebClient& instance();

    WebClient();
    ~WebClient();  // shutdown()
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // GET into memory (remote configuration).
    void fetchText(std::string url, Callback done, RequestLimits limits = {});
    // GET into a file: temporary file, then rename on a complete 200 response.
    void download(std::string url, std::filesystem::path target, Callback done, RequestLimits limits = {});
    // Reads and decodes a local PNG file off the main thread.
    void loadTexture(std::filesystem::path file, TextureCallback done, PngLimits limits = {});

    // Main thread: runs the callbacks of finished work, in the order the work finished. Returns how
    // many ran. Costs a lock and nothing else while nothing has finished.
    std::size_t dispatchFinished();
    // Work queued or under way (not yet dispatched).
    std::size_t pending() const { return pending_.load(); }

    // Aborts the transfer under way, drops queued work and its callbacks, joins the worker.
    // The client accepts new work again afterwards (a new worker starts on demand).
    void shutdown();

  private:
    void ensureWorker();
    void workerLoop();
    void post(std::function<void()> job);
    void finish(std::function<void()> completion);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::function<void()>> finished_;
    std::vector<std::function<void()>> dispatching_;  // main thread scratch, kept for its capacity
    std::thread worker_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};  // read by the transfer's progress callback
    std::atomic<std::size_t> pending_{0};
};

// Drains the process's WebClient once per frame, so that callbacks run on the main thread.
class NetPump final : public EngineSystem {
  public:
    void frameStep(float, float) override { WebClient::instance().dispatchFinished(); }
};

}  // namespace engine::net
