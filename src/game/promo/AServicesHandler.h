#pragma once
// AServices: the promotion service. It starts the remote configuration, reads the ad list from its
// value "ads", downloads each ad's image into a cache folder, loads the cached images and keeps the
// list of ads ready for display. One handler per process, on a hidden object "AServices" that
// survives scene loads; everything but the locked queue runs on the main thread.
//
// Cache: <data folder>/AServices_AdCache. A file there is named by the ad's localFile only when
// that is a plain file name (isPlainCacheFileName); other ads are rejected. Links are never
// followed there: a cached entry that is not a regular file is fetched again, and pruning removes
// entries of the folder itself, never what a link points to, and never descends into folders.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "game/promo/Ad.h"

namespace game::AServices {

inline constexpr std::string_view VERSION = "0.3.3";
inline constexpr std::string_view CACHE_FOLDER = "AServices_AdCache";

class AServicesConfig {
  public:
    AServicesConfig& ExpireRemoteConfig(std::chrono::seconds expiration) {
        mRemoteConfigExpiration = expiration;
        return *this;
    }
    // A missing list (nullptr) keeps the current one.
    AServicesConfig& ExcludeDownloadAdIds(const std::vector<std::string>* ids) {
        if (ids) mExcludeDownloadAdList = *ids;
        return *this;
    }
    AServicesConfig& IgnoreAppBundleId(std::string packageId) {
        mIgnoredAppBundleId = std::move(packageId);
        return *this;
    }
    const std::vector<std::string>& ExcludeDownloadAdList() const { return mExcludeDownloadAdList; }

    std::chrono::seconds mRemoteConfigExpiration = std::chrono::hours(12);
    // Ads whose image the game carries itself: never downloaded.
    std::vector<std::string> mExcludeDownloadAdList;
    // The game's own package id: never promoted.
    std::string mIgnoredAppBundleId;
};

class AServicesHandler : public engine::Component {
  public:
    // Service log lines ("(t:seconds)message"); failures are logged as warnings whatever this says.
    static inline bool LogDebug = false;

    // The handler, created on first use on a new hidden object "AServices" kept across scenes.
    static AServicesHandler* Instance();

    std::string_view typeName() const override { return "AServicesHandler"; }
    void awake() override;
    void update() override;
    void onDestroy() override;

    // Starts initialisation; result (optional) runs on the main thread once the remote
    // configuration is usable. A second call after success only logs.
    void Initialize(std::optional<AServicesConfig> config, std::function<void()> result);

    bool IsReady() const { return mAdsReady; }
    bool IsAdsReady() const { return mAdsReady; }
    // The service knows that this run will show no promotion: no remote configuration (no
    // provider, no source), no "ads" value after the fetch (a failed fetch without a cache), an
    // unreadable list, or a list processed with no ad ready. Nothing is on its way, so nobody
    // needs to wait for it.
    bool HasNothingToShow() const { return mNothingToShow; }
    // The ads ready for display, in remote-list order.
    const std::vector<std::shared_ptr<AdMedia>>& AdList() const { return mAdDataList; }
    // All remote keys, or nothing before initialisation.
    std::vector<std::string> GetRemoteKeys() const;
    // The remote value for a key; empty before initialisation or when there is none.
    std::string GetRemoteValue(std::string_view key) const;
    // The signed-in account: the local services have no accounts, so there is never one.
    std::optional<std::string> GetUser() const { return std::nullopt; }

    // Queue work for the main thread; safe from any thread. An action runs as a routine that does
    // the action and then finishes after one frame. Queued work runs in the handler's update, in order.
    void EnqueueRoutineToMainThread(std::function<engine::Routine()> routine);
    void EnqueueToMainThread(std::function<void()> action);

    const std::string& adCachePath() const { return mAdCachePath; }
    const AServicesConfig& config() const { return mConfig; }
    // Whether the game of that package is installed here (a desktop entry, see InstalledApps.h).
    static bool CheckAppInstalled(const std::string& packageId);

    // Formats and writes one service line when LogDebug is on.
    template <class... Args>
    static void Log(fmt::format_string<Args...> f, Args&&... args) {
        if (LogDebug) writeLine(false, fmt::format(f, std::forward<Args>(args)...));
    }
    // A failure: always written.
    template <class... Args>
    static void Warn(fmt::format_string<Args...> f, Args&&... args) {
        writeLine(true, fmt::format(f, std::forward<Args>(args)...));
    }

  private:
    struct Queue {  // guarded by lock; filled from any thread, drained by update()
        std::mutex lock;
        std::deque<std::function<engine::Routine()>> items;
    };

    static void writeLine(bool failure, const std::string& message);
    void onDependencies(bool available, std::function<void()> result);
    void onActivated();
    engine::Routine processAds();
    struct Pending;
    std::shared_ptr<Pending> startDownload(const AdMedia& media);
    std::shared_ptr<Pending> startLoad(const AdMedia& media);
    void addReady(const std::shared_ptr<AdMedia>& media);
    void pruneCache();
    bool isExcluded(const std::string& adId) const;

    static inline AServicesHandler* mInstance = nullptr;
    // Shared with callbacks that may outlive the handler; only the handler drains it.
    std::shared_ptr<Queue> mExecutionQueue = std::make_shared<Queue>();
    std::vector<std::function<engine::Routine()>> draining_;
    std::string mAdCachePath;
    bool cacheUsable_ = false;
    bool initializing_ = false;
    bool initialized_ = false;  // the remote configuration is usable
    bool mAdsReady = false;
    bool mNothingToShow = false;
    std::vector<std::shared_ptr<AdMedia>> mAdDataList;
    AServicesConfig mConfig;
    std::shared_ptr<const Ads> mReceivedAds;
    std::map<std::string, std::shared_ptr<engine::Texture>> mLocalFullPathToTextureHash;
};

}  // namespace game::AServices
