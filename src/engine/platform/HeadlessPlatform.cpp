#include "engine/platform/HeadlessPlatform.h"

#include <spdlog/spdlog.h>

#include "engine/core/Settings.h"

namespace engine {

bool HeadlessPlatform::openUrl(const std::string& url) {
    spdlog::info("headless: would open {}", url);
    opened_.push_back(url);
    // As in the window: with platform.openUrl=log no browser "comes up".
    return Settings::instance().getString("platform.openUrl", "system") != "log";
}

}  // namespace engine
