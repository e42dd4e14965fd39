/*
 * Runs web requests and PNG loads one at a time on a single worker thread and hands their results
 * back to the thread that dispatches. A public call wraps its work in a job and post() queues it;
 * workerLoop() runs the job, which ends by passing a completion to finish(), and
 * dispatchFinished() later calls it. mutex_ guards both queues and stopping_, and is not held
 * while a job or a callback runs. abort_ is atomic because the transfer polls it without the lock.
 * shutdown() stops the worker and then resets the state, so that a later post() can start a new
 * one.
 */
#include "engine/net/WebClient.h"

#include <fcntl.h>   // open with O_NOFOLLOW for the temporary file
#include <unistd.h>  // close, fsync

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include "engine/core/Settings.h"
#include "engine/net/UrlPolicy.h"

namespace engine::net {

namespace {

using Clock = std::chrono::steady_clock;

// Where the body of one response goes: memory or an open file, with the running count for the cap.
struct Sink {
    // The caller sets one of body and file and leaves the other null; writeBody() and rewind()
    // skip the null one.
    std::string* body = nullptr;
    std::FILE* file = nullptr;
    std::uint64_t bytes = 0;
    std::uint64_t cap = 0;
    bool overCap = false;
    bool writeFailed = false;
};

// libcurl takes a return other than n as a failure and ends the transfer; transfer() then reads
// overCap or writeFailed to tell why. The cap is inclusive: with cap 100 and 90 bytes counted, a
// piece of 10 is stored, while a piece of 11 is refused whole.
std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->bytes + n > sink->cap) {
        sink->overCap = true;
        return 0;  // aborts the transfer
    }
    sink->bytes += n;
    if (sink->body) sink->body->append(data, n);
    if (sink->file && std::fwrite(data, 1, n, sink->file) != n) {
        sink->writeFailed = true;
        return 0;
    }
    return n;
}

// Called by libcurl during a transfer; a non-zero return ends it with CURLE_ABORTED_BY_CALLBACK,
// which transfer() reports as "cancelled".
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Resets the sink for the next response (the body of a redirect is dropped).
bool rewind(Sink& sink) {
    sink.bytes = 0;
    sink.overCap = false;
    if (sink.body) sink.body->clear();
    if (sink.file) {
        // Flushed before the truncation, or bytes still in the stdio buffer would reach the file
        // after it was emptied. The position goes back to 0 afterwards, or the next write would
        // leave a gap at the front.
        std::fflush(sink.file);
        if (::ftruncate(::fileno(sink.file), 0) != 0) return false;
        std::rewind(sink.file);
    }
    return true;
}

// One GET with the address rule applied to the first address and to every redirect.
WebResult transfer(std::string url, const RequestLimits& limits, bool allowLoopbackHttp, Sink& sink,
                   const std::atomic<bool>& abortFlag) {
    WebResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "cannot start a transfer";
        return result;
    }
    const auto started = Clock::now();
    char errorText[CURL_ERROR_SIZE];
    // One pass per request. With maxRedirects 3, hops 0 to 3 may run, and a redirect answered to
    // hop 3 is refused because 3 + 1 > 3.
    for (int hop = 0;; ++hop) {
        if (const std::string refused = checkFetchUrl(url, allowLoopbackHttp); !refused.empty()) {
            result.error = (hop == 0 ? "refused " : "refused redirect to ") + url + ": " + refused;
            break;
        }
        // started is taken once, before the loop, so all hops share one time budget. With a total
        // of 20000 ms and 17000 ms spent, 3000 ms remain, and the connect timeout of 5000 ms is
        // cut to 3000 as well.
        const long elapsed = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        const long remaining = limits.totalTimeoutMs - elapsed;
        // Must stop here at zero: libcurl reads a CURLOPT_TIMEOUT_MS of 0 as no timeout.
        if (remaining <= 0) {
            result.error = "timed out after " + std::to_string(limits.totalTimeoutMs) + " ms";
            break;
        }
        if (!rewind(sink)) {
            result.error = "cannot reset the temporary file";
            break;
        }
        ParsedUrl parsed;
        parseUrl(url, parsed);
        errorText[0] = '\0';
        // Clears the options of the previous hop, such as the empty proxy set for http, but keeps
        // the handle's open connections. Each option must therefore be set again below.
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, allowLoopbackHttp ? "http,https" : "https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are checked and followed here
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(limits.connectTimeoutMs, remaining));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remaining);
        // Ends the transfer early when the announced size is too large; a body whose size is not
        // announced is stopped by writeBody().
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals: we run on a worker
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abortFlag));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "nearmiss");
        // A loopback address is never sent through a proxy from the environment.
        if (parsed.scheme == "http") curl_easy_setopt(curl, CURLOPT_PROXY, "");

        const CURLcode rc = curl_easy_perform(curl);
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (rc != CURLE_OK) {
            // The sink's flags come first because libcurl reports both refusals of writeBody() as
            // the same write error.
            if (sink.overCap || rc == CURLE_FILESIZE_EXCEEDED)
                result.error = "body over the cap of " + std::to_string(limits.maxBytes) + " bytes";
            else if (sink.writeFailed)
                result.error = "cannot write the temporary file";
            else if (rc == CURLE_ABORTED_BY_CALLBACK)
                result.error = "cancelled";
            else
                result.error = std::string(curl_easy_strerror(rc)) + (errorText[0] ? ": " : "") + errorText;
            break;
        }
        const char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        // libcurl gives the redirect target as an absolute address. A 3xx response without one,
        // such as a 304, falls through as the final response, and ok() is then false because the
        // code is not 200.
        if (code >= 300 && code < 400 && location) {
            if (hop + 1 > limits.maxRedirects) {
                result.error = "more than " + std::to_string(limits.maxRedirects) + " redirects";
                break;
            }
            // location points into memory owned by the handle, so it is copied before the handle
            // is used again.
            url = location;
            continue;
        }
        result.responseCode = code;
        result.bytes = sink.bytes;
        break;
    }
    curl_easy_cleanup(curl);
    return result;
}

// A hidden file beside the target, so that the rename stays on one file system.
std::filesystem::path temporaryFor(const std::filesystem::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".part");
}

}  // namespace

WebClient& WebClient::instance() {
    static WebClient client;
    return client;
}

WebClient::WebClient() {
    // A function-local static, so libcurl is initialised once per process however many clients are
    // made.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) spdlog::error("net: libcurl did not start: {}", curl_easy_strerror(init));
}

WebClient::~WebClient() {
    shutdown();
}

void WebClient::ensureWorker() {
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
}

void WebClient::post(std::function<void()> job) {
    // Counted before the job is queued, so that its completion can't lower the count before it was
    // raised.
    ++pending_;
    std::lock_guard lock(mutex_);
    ensureWorker();
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void WebClient::finish(std::function<void()> completion) {
    // Once stopping_ is set, a completion is dropped here and its callback does not run.
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    finished_.push_back(std::move(completion));
}

void WebClient::workerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Checked before the queue is read, so a stop leaves queued jobs unrun for shutdown()
            // to clear.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

void WebClient::fetchText(std::string url, Callback done, RequestLimits limits) {
    // Read on the calling thread and captured, so a later change of the setting does not affect a
    // queued request.
    const bool loopback = Settings::instance().getBool("net.allowLoopbackHttp", false);
    post([this, url = std::move(url), done = std::move(done), limits, loopback]() mutable {
        auto body = std::make_shared<std::string>();
        Sink sink;
        sink.body = body.get();
        sink.cap = limits.maxBytes;
        // Held by shared_ptr because std::function needs a copyable callable; the completion keeps
        // the result alive until it has run.
        auto result = std::make_shared<WebResult>(transfer(url, limits, loopback, sink, abort_));
        if (result->ok()) result->body = std::move(*body);
        finish([result, done = std::move(done)] { done(*result); });
    });
}

void WebClient::download(std::string url, std::filesystem::path target, Callback done, RequestLimits limits) {
    const bool loopback = Settings::instance().getBool("net.allowLoopbackHttp", false);
    post([this, url = std::move(url), target = std::move(target), done = std::move(done), limits,
          loopback]() mutable {
        auto result = std::make_shared<WebResult>();
        const std::filesystem::path temp = temporaryFor(target);
        std::error_code ec;
        // Clears a leftover of an interrupted download, since O_EXCL fails if the name exists.
        std::filesystem::remove(temp, ec);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!file) {
            if (fd >= 0) ::close(fd);
            // Nothing was fetched: the caller sees the same failure as a refused write.
            result->error = "cannot create " + temp.string() + ": " + std::strerror(errno);
        } else {
            Sink sink;
            sink.file = file;
            sink.cap = limits.maxBytes;
            *result = transfer(url, limits, loopback, sink, abort_);
            // The data is flushed and synced before the rename, so the target name is not given to
            // a file whose write failed. fclose stands first in its condition so that it runs even
            // after a failed flush.
            bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
            flushed = (std::fclose(file) == 0) && flushed;
            if (result->ok()) {
                if (!flushed) {
                    result->writeError = "cannot finish " + temp.string();
                } else {
                    std::filesystem::rename(temp, target, ec);
                    if (ec)
                        result->writeError = ec.message();
                    else
                        result->written = true;
                }
            }
            // Covers a failed transfer, a status other than 200, a failed flush and a failed
            // rename alike.
            if (!result->written) std::filesystem::remove(temp, ec);
        }
        finish([result, done = std::move(done)] { done(*result); });
    });
}

void WebClient::loadTexture(std::filesystem::path file, TextureCallback done, PngLimits limits) {
    post([this, file = std::move(file), done = std::move(done), limits]() mutable {
        auto result = std::make_shared<TextureResult>();
        auto texture = std::make_shared<Texture>();
        if (loadPngFile(file, limits, *texture, result->error)) {
            // Read before the move, which empties texture. On failure result->texture stays null.
            result->bytes = texture->rgba.size();
            result->texture = std::move(texture);
        }
        finish([result, done = std::move(done)] { done(*result); });
    });
}

std::size_t WebClient::dispatchFinished() {
    {
        std::lock_guard lock(mutex_);
        if (finished_.empty()) return 0;
        // Swapping keeps the lock short and lets callbacks post new work without a deadlock. A
        // callback must not call dispatchFinished() itself, because this loop is still walking
        // dispatching_.
        dispatching_.swap(finished_);
    }
    const std::size_t n = dispatching_.size();
    for (auto& completion : dispatching_) {
        // Lowered before the call, so a callback that reads pending() no longer counts its own
        // request.
        --pending_;
        completion();
    }
    dispatching_.clear();
    return n;
}

void WebClient::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        abort_ = true;
        wake_.notify_all();
    }
    // Joined without the lock, because the worker needs mutex_ to see stopping_ and to leave
    // finish(). The flags are reset only after the join; sooner, the worker could miss the stop.
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(mutex_);
    jobs_.clear();
    finished_.clear();
    pending_ = 0;
    stopping_ = false;
    abort_ = false;
}

}  // namespace engine::net
