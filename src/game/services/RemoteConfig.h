#pragma once
// Remote configuration: one JSON object of key -> value, fetched, then activated, then read by key.
// A string value reads as it stands, any other value as its JSON text.
//
// The interface follows the platform service the promotion was designed against: a dependency
// check, an asynchronous fetch with a cache expiration, an asynchronous activation. Callbacks may
// run on any thread; callers hand their work to the main thread themselves. keys() and value()
// are main-thread reads of the activated values.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class RemoteConfig {
  public:
    virtual ~RemoteConfig() = default;
    // Whether the service can be used at all.
    virtual void checkDependencies(std::function<void(bool available)> done) = 0;
    // Fetches values unless the ones fetched less than cacheExpiration ago are still at hand.
    virtual void fetch(std::chrono::seconds cacheExpiration, std::function<void(bool ok)> done) = 0;
    // Makes the last fetched values the ones that keys() and value() read.
    virtual void activate(std::function<void(bool ok)> done) = 0;
    virtual std::vector<std::string> keys(std::string_view prefix) const = 0;
    virtual std::optional<std::string> value(std::string_view key) const = 0;
};

// The local provider. The source is the setting promo.source:
// - empty or "none": not available; the promotion stays off;
// - an address (with "://"): fetched over https (loopback http when net.allowLoopbackHttp), the
//   values cached in dataDir/remote_config.json and reused until the expiration has passed; a
//   failed fetch falls back to the cached values of the same source, however old;
// - anything else: a local file, read afresh on every fetch.
class LocalRemoteConfig final : public RemoteConfig {
  public:
    static constexpr std::size_t MAX_BYTES = 1u << 20;  // of the configuration text
    static constexpr int MAX_NESTING = 32;
    static constexpr std::string_view CACHE_FILE = "remote_config.json";

    LocalRemoteConfig(std::filesystem::path dataDir, std::string source);

    void checkDependencies(std::function<void(bool)> done) override;
    void fetch(std::chrono::seconds cacheExpiration, std::function<void(bool)> done) override;
    void activate(std::function<void(bool)> done) override;
    std::vector<std::string> keys(std::string_view prefix) const override;
    std::optional<std::string> value(std::string_view key) const override;

    using Values = std::map<std::string, std::string, std::less<>>;
    // Parses a configuration text (a JSON object) into values. False, with a reason, otherwise.
    static bool parseValues(std::string_view text, Values& out, std::string& error);

  private:
    bool isAddress() const;
    bool readCache(Values& out, long long& fetchedAt) const;
    void writeCache(const Values& values) const;

    std::filesystem::path dataDir_;
    std::string source_;
    Values fetched_;
    Values active_;
    // Guards the fetch callback: it may arrive after this provider has been replaced.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game
