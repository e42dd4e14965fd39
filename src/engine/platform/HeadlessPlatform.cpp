#include "engine/platform/HeadlessPlatform.h"

#include <spdlog/spdlog.h>

namespace engine {

bool HeadlessPlatform::openUrl(const std::string& url) {
    spdlog::info("headless: would open {}", url);
    opened_.push_back(url);
    return true;
}

}  // namespace engine
