#pragma once
// Analytics: named events with text parameters. The local provider appends one JSON object per
// event and line to a log in the data folder:
//   {"time":"2026-12-23T09:00:00Z","event":"display_cross","params":{"game":"...","adId":"..."}}

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

using EventParams = std::vector<std::pair<std::string, std::string>>;

class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void logEvent(std::string_view name, const EventParams& params) = 0;
};

class LocalAnalytics final : public Analytics {
  public:
    static constexpr std::string_view FILE_NAME = "analytics.jsonl";
    // Past this size the log moves to analytics.jsonl.1 (replacing an older one) and starts again.
    static constexpr std::uintmax_t MAX_BYTES = 1u << 20;

    explicit LocalAnalytics(std::filesystem::path dataDir);
    void logEvent(std::string_view name, const EventParams& params) override;
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
    bool warned_ = false;  // one log line for a log that cannot be written, not one per event
};

}  // namespace game
