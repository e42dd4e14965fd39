#include "app/Logging.h"

#include <sys/stat.h>  // fstat: the size of the log file when it is opened
#include <unistd.h>    // close

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/core/OwnFile.h"

namespace app {

namespace {

// nearmiss.log, then nearmiss.1.log and nearmiss.2.log before it. spdlog's own rotating sink
// opens its files through fopen, which follows a link planted under the name and waits on a FIFO;
// this one opens them as files of ours.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    LogFileSink(std::filesystem::path base, std::size_t maxBytes, int keep)
        : base_(std::move(base)), maxBytes_(maxBytes), keep_(keep) {
        std::string error;
        if (!reopen(error)) throw spdlog::spdlog_ex(error);
    }
    ~LogFileSink() override {
        if (fd_ >= 0) ::close(fd_);
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::string error;
        if (size_ + line.size() > maxBytes_ && size_ > 0) rotate();
        if (fd_ < 0) return;  // the file could not be made again: standard error still has it
        if (engine::writeAll(fd_, {line.data(), line.size()}, error)) size_ += line.size();
    }
    void flush_() override {}  // every line is written straight to the file

  private:
    std::filesystem::path numbered(int n) const {
        if (n == 0) return base_;
        return base_.parent_path() /
               (base_.stem().string() + "." + std::to_string(n) + base_.extension().string());
    }
    bool reopen(std::string& error) {
        fd_ = engine::openOwnFile(base_, engine::OwnFileMode::Append, error);
        if (fd_ < 0) return false;
        struct stat st {};
        size_ = ::fstat(fd_, &st) == 0 ? std::size_t(st.st_size) : 0;
        return true;
    }
    void rotate() {
        ::close(fd_);
        fd_ = -1;
        std::error_code ec;
        // Renames move links themselves, never what they point at.
        for (int n = keep_; n > 0; --n) std::filesystem::rename(numbered(n - 1), numbered(n), ec);
        std::string error;
        reopen(error);
    }

    std::filesystem::path base_;
    std::size_t maxBytes_;
    int keep_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

}  // namespace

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
            auto file = std::make_shared<LogFileSink>(folder / "nearmiss.log", 1 << 20, 2);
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
