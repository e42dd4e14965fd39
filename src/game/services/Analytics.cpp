#include "game/services/Analytics.h"

#include <sys/stat.h>  // fstat: the size of the open log
#include <unistd.h>    // close
#include <ctime>       // gmtime_r: the event's time as UTC text

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"  // lines survive texts that are not UTF-8
#include "engine/core/OwnFile.h"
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

    std::string error;
    int fd = engine::openOwnFile(file_, engine::OwnFileMode::Append, error);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && std::uint64_t(st.st_size) > MAX_BYTES) {
        ::close(fd);
        std::error_code ec;
        std::filesystem::rename(file_, file_.string() + ".1", ec);  // renames a link itself, if one
        fd = engine::openOwnFile(file_, engine::OwnFileMode::Append, error);
    }
    // Remote text may hold anything; the text escapes it and replaces invalid UTF-8.
    const bool written = fd >= 0 && engine::writeAll(fd, engine::jsonText(line) + '\n', error);
    if (fd >= 0) ::close(fd);
    if (!written) {
        if (!warned_) spdlog::warn("analytics: cannot write {}; events are dropped", error);
        warned_ = true;
        return;
    }
    warned_ = false;
}

}  // namespace game
