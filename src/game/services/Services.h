#pragma once
// The outside services the game reaches through interfaces, with the providers in use. Boot starts
// the local providers; tests may install others. Main thread only.

#include <filesystem>
#include <memory>

namespace game {

class RemoteConfig;
class Analytics;

namespace services {

// Boot: the data folder (everything the services write goes there) and the asset folder (images
// the game carries). Creates the local remote-configuration provider from the setting
// promo.source and the local analytics log. Call after the settings are loaded.
void startLocal(const std::filesystem::path& dataDir, const std::filesystem::path& assetDir);
// Drops the providers (end of the process, or between tests).
void stop();

const std::filesystem::path& dataDir();
const std::filesystem::path& assetDir();
// The providers in use, or nullptr before startLocal: callers treat that as "nothing offered".
RemoteConfig* remoteConfig();
Analytics* analytics();
void setRemoteConfig(std::unique_ptr<RemoteConfig> provider);
void setAnalytics(std::unique_ptr<Analytics> provider);

}  // namespace services
}  // namespace game
