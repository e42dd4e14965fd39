/*
 * Fetches a remote list of promoted apps and readies their pictures. Initialize checks the
 * provider, then fetches and activates its configuration, whose "ads" value is parsed into the
 * list that processAds walks. Provider callbacks only push actions onto a shared queue; update
 * drains it and starts each item as a routine, which keeps the handler's state on the main thread.
 * processAds filters the ads, downloads or loads one picture at a time, and prunes the cache at
 * the end. With no provider, no readable list or no ad left, mNothingToShow is set.
 */
#include "game/promo/AServicesHandler.h"

#include <set>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/net/UrlPolicy.h"
#include "engine/net/WebClient.h"
#include "game/services/InstalledApps.h"
#include "game/services/RemoteConfig.h"
#include "game/services/Services.h"

namespace game::AServices {

namespace fs = std::filesystem;

namespace {

// Wraps a plain action as a routine, so the queue holds one kind of item. The action is taken by
// value and so lives in the routine's own frame: it survives when update destroys the callable
// that made it.
engine::Routine runAction(std::function<void()> action) {
    action();
    co_await engine::nextFrame();
}

// Queues an action for the main thread; safe from any thread.
template <class Queue>
void pushAction(const std::shared_ptr<Queue>& queue, std::function<void()> action) {
    std::lock_guard lock(queue->lock);
    queue->items.push_back([action = std::move(action)]() { return runAction(action); });
}

// A regular file of the cache's own: not a link to one, and not a second name of a file elsewhere
// (a hard link planted in the cache). Anything else is fetched afresh, and the download's rename
// replaces the entry itself, never what it points at.
bool isCachedFile(const std::string& path) {
    std::error_code ec;
    // Looks at the entry itself without following a link. A missing file also fails this test,
    // which is how processAds learns that it must download.
    if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return false;
    const auto links = fs::hard_link_count(path, ec);
    return !ec && links == 1;
}

}  // namespace

// Completion of one download or load, shared between the waiting routine and the callback.
struct AServicesHandler::Pending {
    // Set on failure as well as success, so the waiting routine does not hang on an error. The
    // outcome is read elsewhere: from the file on disk for a download, from the texture for a
    // load.
    bool done = false;
    std::shared_ptr<engine::Texture> texture;  // loads only
};

AServicesHandler* AServicesHandler::Instance() {
    // A destroyed handler counts as none, and a new one is made on an object that outlives scene
    // changes.
    if (mInstance && !mInstance->destroyed()) return mInstance;
    auto& eng = engine::Engine::get();
    engine::GameObject* obj = eng.activeScene().createObject("AServices");
    eng.dontDestroyOnLoad(obj);
    mInstance = obj->addComponent<AServicesHandler>();
    return mInstance;
}

void AServicesHandler::writeLine(bool failure, const std::string& message) {
    const double t = engine::Time::unscaledTime();
    if (failure)
        spdlog::warn("(t:{:.2f}){}", t, message);
    else
        spdlog::info("(t:{:.2f}){}", t, message);
}

void AServicesHandler::awake() {
    mInstance = this;
    draining_.reserve(16);
    const fs::path dataDir = services::dataDir();
    if (dataDir.empty()) {
        Warn("AServices: no data folder known; images will not be cached");
        return;
    }
    mAdCachePath = (dataDir / CACHE_FOLDER).string();
    std::error_code ec;
    fs::create_directories(mAdCachePath, ec);  // a failure shows below
    // The folder itself must be a real folder: a link would let pruning reach somewhere else.
    cacheUsable_ = fs::symlink_status(mAdCachePath, ec).type() == fs::file_type::directory;
    if (!cacheUsable_)
        Warn("AServices: cache folder {} is not usable; images will not be cached", mAdCachePath);
}

void AServicesHandler::onDestroy() {
    // Another handler may have taken the place since, so the pointer is cleared only if it still
    // names this one.
    if (mInstance == this) mInstance = nullptr;
}

// The callable is destroyed soon after its routine starts. A routine that runs over several frames
// must therefore keep its data in parameters or locals, not in the captures of the lambda that
// made it.
void AServicesHandler::EnqueueRoutineToMainThread(std::function<engine::Routine()> routine) {
    std::lock_guard lock(mExecutionQueue->lock);
    mExecutionQueue->items.push_back(std::move(routine));
}

void AServicesHandler::EnqueueToMainThread(std::function<void()> action) {
    EnqueueRoutineToMainThread([action = std::move(action)]() { return runAction(action); });
}

void AServicesHandler::update() {
    {
        std::lock_guard lock(mExecutionQueue->lock);
        if (mExecutionQueue->items.empty()) return;
        // Items start in the order they were queued. Whatever they queue in turn stays in the
        // emptied queue until the next update, so work that requeues itself cannot trap this loop.
        while (!mExecutionQueue->items.empty()) {
            draining_.push_back(std::move(mExecutionQueue->items.front()));
            mExecutionQueue->items.pop_front();
        }
    }
    // Started outside the lock: a routine may queue more work at once.
    for (auto& make : draining_) startRoutine(make());
    draining_.clear();
}

// An absent config keeps the current one. The result callback tells only that the provider is
// available and the fetch was requested, not that ads are ready; it is dropped when the provider
// is missing or unavailable, or when a call finds initialization done or under way.
void AServicesHandler::Initialize(std::optional<AServicesConfig> config, std::function<void()> result) {
    if (initialized_) {
        Log("AServices is already initialized!");
        return;
    }
    if (initializing_) {
        Log("AServices is already initializing!");
        return;
    }
    if (config) mConfig = std::move(*config);
    Log("AServices {} initializing.", VERSION);
    RemoteConfig* remote = services::remoteConfig();
    if (!remote) {  // no provider: stays not initialised
        mNothingToShow = true;
        return;
    }
    initializing_ = true;
    // The provider may answer on any thread: the answer reaches the handler through the queue.
    remote->checkDependencies([queue = mExecutionQueue, this, result = std::move(result)](bool available) {
        pushAction(queue, [this, available, result] { onDependencies(available, result); });
    });
}

void AServicesHandler::onDependencies(bool available, std::function<void()> result) {
    // Cleared on failure too, so that Initialize can be tried again.
    initializing_ = false;
    RemoteConfig* remote = services::remoteConfig();
    if (!available || !remote) {
        mNothingToShow = true;
        return;
    }
    // Must be set before the configuration arrives: GetRemoteValue, which onActivated reads the
    // list through, returns an empty string until then.
    initialized_ = true;
    // Callbacks may outlive the handler: they hold the queue, which only the handler drains, so
    // work queued after it has gone never runs.
    remote->fetch(mConfig.mRemoteConfigExpiration, [queue = mExecutionQueue, this](bool) {
        // Activate whatever was fetched; a failed fetch leaves no "ads" value.
        pushAction(queue, [this] {
            // Looked up again instead of being kept from the earlier step, since the provider can
            // be null by the time this queued action runs.
            if (RemoteConfig* rc = services::remoteConfig())
                rc->activate(
                    [queue = mExecutionQueue, this](bool) { pushAction(queue, [this] { onActivated(); }); });
        });
    });
    if (result) EnqueueToMainThread(std::move(result));
}

void AServicesHandler::onActivated() {
    const std::string text = GetRemoteValue("ads");
    if (text.empty()) {
        Warn("AServices: the remote configuration has no \"ads\" value; no promotion");
        mNothingToShow = true;
        return;
    }
    auto ads = std::make_shared<Ads>();
    if (!parseAds(text, *ads)) {  // logged by the parser
        mNothingToShow = true;
        return;
    }
    mReceivedAds = std::move(ads);
    Log("RemoteConfig received");
    startRoutine(processAds());
}

std::vector<std::string> AServicesHandler::GetRemoteKeys() const {
    RemoteConfig* remote = services::remoteConfig();
    if (!initialized_ || !remote) return {};
    return remote->keys("");
}

// Not initialised, no provider and an unknown key all give an empty string, so a caller cannot
// tell them apart.
std::string AServicesHandler::GetRemoteValue(std::string_view key) const {
    RemoteConfig* remote = services::remoteConfig();
    if (!initialized_ || !remote) return {};
    return remote->value(key).value_or(std::string());
}

bool AServicesHandler::CheckAppInstalled(const std::string& packageId) {
    return isDesktopAppInstalled(packageId);
}

bool AServicesHandler::isExcluded(const std::string& adId) const {
    for (const auto& id : mConfig.mExcludeDownloadAdList)
        if (id == adId) return true;
    return false;
}

// Compares pointers, not ids: two listed ads with the same id have separate media objects and both
// enter the list.
void AServicesHandler::addReady(const std::shared_ptr<AdMedia>& media) {
    for (const auto& m : mAdDataList)
        if (m == media) return;
    mAdDataList.push_back(media);
}

engine::Routine AServicesHandler::processAds() {
    // Holds the list for the whole routine, which waits across frames: the loop's references stay
    // valid even if mReceivedAds is replaced meanwhile.
    const std::shared_ptr<const Ads> received = mReceivedAds;
    for (const Ad& ad : received->ads) {
        auto media = std::make_shared<AdMedia>(ad);
        if (!media->IsEnabled() || media->GetAppBundleId() == mConfig.mIgnoredAppBundleId) continue;
        bool installed = false;
        try {
            installed = CheckAppInstalled(media->GetAppBundleId());
        } catch (const std::exception& e) {
            // A check that throws leaves installed false, so the ad stays in the running.
            Warn("Error trying to CheckAppInstalled({}): {}", media->GetAppBundleId(), e.what());
        }
        if (installed) continue;
        if (media->GetLink().empty()) continue;
        if (!engine::net::isOpenableLink(media->GetLink())) {
            Warn("AServices: ad {} skipped: its link is not an https address", media->GetAdId());
            continue;
        }
        // Comes before the tests of source, file name and cache folder, because such an ad needs
        // none of them.
        if (isExcluded(media->GetAdId())) {
            addReady(media);  // the game carries its image
            continue;
        }
        if (media->GetSourceMedia().empty() || media->GetLocalFile().empty()) continue;
        if (!isPlainCacheFileName(media->GetLocalFile())) {
            Warn("AServices: ad {} skipped: localFile is not a plain file name", media->GetAdId());
            continue;
        }
        if (!cacheUsable_) {
            Warn("AServices: ad {} skipped: no cache folder", media->GetAdId());
            continue;
        }
        media->SetFileNameAccessible(mAdCachePath + "/" + media->GetLocalFile());
        const std::string& path = media->GetFileNameAccessible();
        const bool image = media->GetAdType() == "image";
        bool load = false;
        // A file not in the cache is downloaded first, then loaded if the ad is an image. A cached
        // file reuses the texture of an earlier load when there is one, and is otherwise loaded if
        // it is an image. Ads of another type need only the file and go on without a load.
        if (!isCachedFile(path)) {
            const auto download = startDownload(*media);
            while (!download->done) co_await engine::nextFrame();
            // The download reports only that it ended, so success is judged by the file being
            // there. Without it this ad is passed over and the loop goes on to the next.
            if (!isCachedFile(path)) continue;
            load = image;
        } else if (auto known = mLocalFullPathToTextureHash.find(path);
                   known != mLocalFullPathToTextureHash.end()) {
            media->SetTexture(known->second);
        } else {
            load = image;
        }
        if (load) {
            const auto loaded = startLoad(*media);
            while (!loaded->done) co_await engine::nextFrame();
            if (!loaded->texture) {
                // Not an image we can show: drop it, so that a later run fetches it afresh.
                std::error_code ec;
                if (isCachedFile(path)) fs::remove(path, ec);
                continue;
            }
            media->SetTexture(loaded->texture);
            mLocalFullPathToTextureHash.emplace(path, loaded->texture);
            Log("LocalFileCoroutine: done:{} texture:{}", path, media->GetTexture() ? "texture" : "null");
        }
        addReady(media);
    }
    pruneCache();
    // Set even when no ad got through; mNothingToShow then marks the empty result.
    mAdsReady = true;
    if (mAdDataList.empty()) mNothingToShow = true;
    co_await engine::nextFrame();
}

std::shared_ptr<AServicesHandler::Pending> AServicesHandler::startDownload(const AdMedia& media) {
    const std::string url = media.GetSourceMedia();
    const std::string path = media.GetFileNameAccessible();
    Log("InternetFileDownloader: {}({})", url, path);
    auto pending = std::make_shared<Pending>();
    // The callback holds copies of the address and path and a share of the pending state, so it
    // does not depend on the media object.
    engine::net::WebClient::instance().download(url, path, [pending, url, path](engine::net::WebResult& r) {
        pending->done = true;
        if (!r.error.empty()) {
            Warn("Error: {}", r.error);
            Warn("AServices: download of {} failed", url);
        } else if (r.responseCode == 200) {
            Log("InternetFileDownloader: {} done. Received {} bytes. Response code: {}", url, r.bytes,
                r.responseCode);
            if (r.written) {
                Log("Written to disk: {}", path);
            } else {
                Warn("Write to disk FAILED: {}", path);
                Warn("AServices: {}", r.writeError);
            }
        } else {
            Warn("Response code is {}. Expecting 200!", r.responseCode);
            Warn("AServices: download of {} failed", url);
        }
    });
    return pending;
}

std::shared_ptr<AServicesHandler::Pending> AServicesHandler::startLoad(const AdMedia& media) {
    const std::string path = media.GetFileNameAccessible();
    Log("LocalFileCoroutine: file://{}", path);
    auto pending = std::make_shared<Pending>();
    engine::net::WebClient::instance().loadTexture(path, [pending](engine::net::TextureResult& r) {
        pending->done = true;
        // An error leaves the texture null, which processAds takes as a picture it cannot show.
        if (!r.error.empty()) {
            Warn("Error: {}", r.error);
            return;
        }
        Log("Received: {}", r.bytes);
        pending->texture = r.texture;
    });
    return pending;
}

void AServicesHandler::pruneCache() {
    if (!cacheUsable_) return;
    // Built from the whole received list, not from the ready ads: the file of an ad skipped this
    // time, say because its app is installed, is kept for a later run.
    std::set<std::string> keep;
    for (const Ad& ad : mReceivedAds->ads)
        if (isPlainCacheFileName(ad.localFile)) keep.insert(ad.localFile);
    std::error_code ec;
    // Entries are collected first and removed after the walk, because removing them during it
    // leaves unspecified what the iterator still visits.
    std::vector<fs::path> doomed;
    // The error code replaces exceptions: a folder that cannot be opened or read further ends the
    // walk, and what was collected so far is still removed.
    for (fs::directory_iterator it(mAdCachePath, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        if (keep.count(entry.filename().string())) continue;
        // Folders are never entered or removed; a link is removed itself, never its target.
        if (it->symlink_status(ec).type() == fs::file_type::directory) continue;
        doomed.push_back(entry);
    }
    for (const fs::path& p : doomed) {
        Log("Deleting Cache:{}", p.string());
        fs::remove(p, ec);
        // One file that cannot be deleted does not stop the rest; it is met again at the next
        // pruning.
        if (ec) Warn("AServices: cannot delete {}: {}", p.string(), ec.message());
    }
}

}  // namespace game::AServices
