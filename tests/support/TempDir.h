#pragma once
// TempDir: a fresh folder under the system's temporary folder for one test, removed with
// everything in it when the test ends.

#include <unistd.h>  // getpid: folders of parallel test processes never collide

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace nmtest {

class TempDir {
  public:
    explicit TempDir(const std::string& label = "test") {
        static std::atomic<unsigned> counter{0};
        std::random_device entropy;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("nearmiss-" + label + "-" + std::to_string(getpid()) + "-" +
                            std::to_string(counter++) + "-" + std::to_string(entropy()));
            std::error_code ec;
            if (std::filesystem::create_directory(path_, ec)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace nmtest
