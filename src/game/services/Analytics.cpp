#include "game/services/Analytics.h"

#include <ctime>  // gmtime_r: the event's time as UTC text
#include <fstream>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"  // lines survive texts that are not UTF-8
#include "game/services/WallClock.h"

namespace game {

LocalAnalytics::LocalAnalytics(std::filesystem::path dataDir) : file_(std::move(dataDir) / FILE_NAME) {}

void LocalAnalytics::logEvent(std::string_view name, const EventParams& params) {
    const std::time_t now = std::chrono::system_clock::to_time_t(wallNow());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    nlohmann::json line = {
        {"time", stamp}, {"event", std::string(name)}, {"params", nlohmann::json::object()}};
    for (const auto& [k, v] : params) line["params"][k] = v;

    std::error_code ec;
    if (std::filesystem::file_size(file_, ec) > MAX_BYTES && !ec) {
        std::filesystem::rename(file_, file_.string() + ".1", ec);
    }
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    // Remote text may hold anything; the text escapes it and replaces invalid UTF-8.
    out << engine::jsonText(line) << '\n';
    if (!out.flush()) {
        if (!warned_) spdlog::warn("analytics: cannot write {}; events are dropped", file_.string());
        warned_ = true;
        return;
    }
    warned_ = false;
}

}  // namespace game
