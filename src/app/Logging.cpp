#include "app/Logging.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace app {

std::filesystem::path logFolder(const Options& options) {
    if (options.dataDir) return *options.dataDir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "nearmiss";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state" / "nearmiss";
    return {};
}

void setUpLogging(const Options& options) {
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_level(options.headless ? spdlog::level::warn : spdlog::level::info);
    std::vector<spdlog::sink_ptr> sinks{console};
    std::string fileProblem;
    const std::filesystem::path folder = logFolder(options);
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        try {
            // 1 MiB a file, the current one and two before it.
            auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                (folder / "nearmiss.log").string(), 1 << 20, 2);
            file->set_level(spdlog::level::info);
            sinks.push_back(file);
        } catch (const spdlog::spdlog_ex& e) {
            fileProblem = e.what();
        }
    }
    auto logger = std::make_shared<spdlog::logger>("nearmiss", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(logger);
    if (!fileProblem.empty()) spdlog::warn("log: no log file in {}: {}", folder.string(), fileProblem);
}

}  // namespace app
