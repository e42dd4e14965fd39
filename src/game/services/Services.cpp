/*
 * Keeps the folders and the two service providers in one shared State that the free functions read
 * and replace. startLocal fills it, and stop drops the providers but leaves the folders set.
 */
#include "game/services/Services.h"

#include "engine/core/Settings.h"
#include "game/services/Analytics.h"
#include "game/services/RemoteConfig.h"

namespace game::services {

namespace {

struct State {
    std::filesystem::path dataDir;
    std::filesystem::path assetDir;
    std::unique_ptr<RemoteConfig> remoteConfig;
    std::unique_ptr<Analytics> analytics;
};

// Built on first use, so it does not depend on the order in which other statics are set up.
State& state() {
    static State s;
    return s;
}

}  // namespace

void startLocal(const std::filesystem::path& dataDir, const std::filesystem::path& assetDir) {
    State& s = state();
    s.dataDir = dataDir;
    s.assetDir = assetDir;
    // The source is read once; a later change of the setting does not reach this provider.
    s.remoteConfig =
        std::make_unique<LocalRemoteConfig>(dataDir, engine::Settings::instance().getString("promo.source"));
    s.analytics = std::make_unique<LocalAnalytics>(dataDir);
}

void stop() {
    State& s = state();
    s.remoteConfig.reset();
    s.analytics.reset();
}

const std::filesystem::path& dataDir() {
    return state().dataDir;
}

const std::filesystem::path& assetDir() {
    return state().assetDir;
}

RemoteConfig* remoteConfig() {
    return state().remoteConfig.get();
}

Analytics* analytics() {
    return state().analytics.get();
}

// Destroys the previous provider, so pointers got from remoteConfig() earlier must not be used
// afterwards.
void setRemoteConfig(std::unique_ptr<RemoteConfig> provider) {
    state().remoteConfig = std::move(provider);
}

void setAnalytics(std::unique_ptr<Analytics> provider) {
    state().analytics = std::move(provider);
}

}  // namespace game::services
