/*
 * Supplies key-value configuration from a local file or a web address in two stages: fetch fills
 * fetched_, and activate copies it to active_, the only map that keys and value read. A fetch
 * alone therefore changes nothing a reader sees. For an address, the cache file is asked first,
 * then the network, then the cache again if the network fails. Both text and cache pass size and
 * nesting limits before their values are used.
 */
#include "game/services/RemoteConfig.h"

#include <unistd.h>  // close

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/JsonText.h"  // the cache survives texts that are not UTF-8
#include "engine/core/OwnFile.h"
#include "engine/net/WebClient.h"
#include "game/services/WallClock.h"

namespace game {

namespace {

// Built on wallNow, so a clock set by a test also moves the age of the cache.
long long unixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(wallNow().time_since_epoch()).count();
}

}  // namespace

LocalRemoteConfig::LocalRemoteConfig(std::filesystem::path dataDir, std::string source)
    : dataDir_(std::move(dataDir)), source_(std::move(source)) {
    // From here on an empty source_ is the single sign for "no source".
    if (source_ == "none") source_.clear();
}

bool LocalRemoteConfig::isAddress() const {
    return source_.find("://") != std::string::npos;
}

bool LocalRemoteConfig::parseValues(std::string_view text, Values& out, std::string& error) {
    if (text.size() > MAX_BYTES) {
        error = "configuration over " + std::to_string(MAX_BYTES) + " bytes";
        return false;
    }
    std::string why;
    const nlohmann::json doc = engine::parseOutsideJson(text, why, MAX_NESTING);
    // An empty why means the text parsed but is something else than an object, such as "[1]".
    if (doc.is_discarded() || !doc.is_object()) {
        error = "configuration " + (why.empty() ? "is not a JSON object" : why);
        return false;
    }
    // Collected aside, so out keeps its old content when the text is refused.
    Values values;
    // The type is not kept: {"a":"2","b":2} gives "2" for both keys.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        values[it.key()] =
            it.value().is_string() ? it.value().get<std::string>() : engine::jsonText(it.value());
    out = std::move(values);
    return true;
}

void LocalRemoteConfig::checkDependencies(std::function<void(bool)> done) {
    if (source_.empty()) spdlog::info("remote config: no source set (promo.source); promotion off");
    done(!source_.empty());
}

bool LocalRemoteConfig::readCache(Values& out, long long& fetchedAt) const {
    std::string text, error;
    // The cache can be longer than the text it came from: it adds the source and time, and nested
    // values are stored as strings with their quotes escaped.
    if (!engine::readOwnFile(dataDir_ / CACHE_FILE, MAX_BYTES * 2, text, error)) return false;
    const nlohmann::json doc = engine::parseOutsideJson(text, error, MAX_NESTING);
    if (doc.is_discarded() || !doc.is_object()) return false;
    const auto source = doc.find("source");
    const auto at = doc.find("fetchedAt");
    const auto values = doc.find("values");
    // Values cached from another source are ignored, so changing the setting never brings back the
    // old source's values.
    if (source == doc.end() || !source->is_string() || *source != source_) return false;
    if (at == doc.end() || !at->is_number_integer() || values == doc.end() || !values->is_object())
        return false;
    Values parsed;
    for (auto it = values->begin(); it != values->end(); ++it) {
        // writeCache stores strings only; one value of another type rejects the whole cache.
        if (!it.value().is_string()) return false;
        parsed[it.key()] = it.value().get<std::string>();
    }
    fetchedAt = at->get<long long>();
    out = std::move(parsed);
    return true;
}

void LocalRemoteConfig::writeCache(const Values& values) const {
    nlohmann::json doc = {{"source", source_}, {"fetchedAt", unixSeconds()}, {"values", values}};
    const auto target = dataDir_ / CACHE_FILE;
    // Written beside the target and then renamed over it, so a write that breaks off leaves the
    // previous cache whole.
    const auto temp = dataDir_ / (std::string(".") + std::string(CACHE_FILE) + ".part");
    std::error_code ec;
    {
        std::string error;
        const int fd = engine::openOwnFile(temp, engine::OwnFileMode::Overwrite, error);
        const bool written = fd >= 0 && engine::writeAll(fd, engine::jsonText(doc), error);
        // Closed whether or not the write worked, and before the rename below.
        if (fd >= 0) ::close(fd);
        if (!written) {
            spdlog::warn("remote config: cannot write {}; values not cached", error);
            std::filesystem::remove(temp, ec);  // a link in the way goes itself, never its target
            return;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        spdlog::warn("remote config: cannot cache values in {}: {}", target.string(), ec.message());
        std::filesystem::remove(temp, ec);
    }
}

// Without a source, with a file or with a fresh cache, done runs before fetch returns; otherwise
// it runs later, from the web callback.
void LocalRemoteConfig::fetch(std::chrono::seconds cacheExpiration, std::function<void(bool)> done) {
    if (source_.empty()) {
        done(false);
        return;
    }
    if (!isAddress()) {
        std::string text, error;
        Values values;
        if (!engine::readOwnFile(source_, MAX_BYTES, text, error, engine::LinkPolicy::Follow) ||
            !parseValues(text, values, error)) {
            spdlog::warn("remote config: {}: {}", source_, error);
            done(false);
            return;
        }
        fetched_ = std::move(values);
        done(true);
        return;
    }
    Values cached;
    long long fetchedAt = 0;
    const bool haveCache = readCache(cached, fetchedAt);
    const long long age = unixSeconds() - fetchedAt;
    // With an expiration of 3600, an age of 3599 reuses the cache and 3600 fetches. A negative
    // age, after the clock was set back, counts as stale.
    if (haveCache && age >= 0 && age < cacheExpiration.count()) {
        fetched_ = std::move(cached);
        done(true);
        return;
    }
    engine::net::RequestLimits limits;
    limits.maxBytes = MAX_BYTES;
    // The callback runs on the main thread, possibly after this provider has gone.
    engine::net::WebClient::instance().fetchText(
        source_,
        [this, alive = std::weak_ptr<int>(alive_), done = std::move(done), haveCache,
         cached = std::move(cached)](engine::net::WebResult& r) mutable {
            // Checked before any member is touched, because this may dangle by now; done is not
            // called in that case.
            if (alive.expired()) return;
            std::string error = r.error;
            Values values;
            // The code is looked at only when the transfer itself reported no error, so the first
            // cause is the one logged.
            if (error.empty() && r.responseCode != 200)
                error = "response code " + std::to_string(r.responseCode);
            if (error.empty() && parseValues(r.body, values, error)) {
                fetched_ = std::move(values);
                writeCache(fetched_);
                done(true);
                return;
            }
            if (haveCache) {
                spdlog::warn("remote config: fetch of {} failed ({}); using the cached values", source_,
                             error);
                fetched_ = std::move(cached);
                done(true);
                return;
            }
            spdlog::warn("remote config: fetch of {} failed: {}", source_, error);
            done(false);
        },
        limits);
}

void LocalRemoteConfig::activate(std::function<void(bool)> done) {
    // A copy, so activating again without a new fetch gives the same values.
    active_ = fetched_;
    done(true);
}

std::vector<std::string> LocalRemoteConfig::keys(std::string_view prefix) const {
    std::vector<std::string> out;
    // An empty prefix matches every key; the keys come out in the map's sorted order.
    for (const auto& [k, v] : active_)
        if (k.compare(0, prefix.size(), prefix) == 0) out.push_back(k);
    return out;
}

std::optional<std::string> LocalRemoteConfig::value(std::string_view key) const {
    // The map's std::less<> lets a string_view be looked up without building a string.
    auto it = active_.find(key);
    if (it == active_.end()) return std::nullopt;
    return it->second;
}

}  // namespace game
