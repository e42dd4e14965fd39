#include "engine/render/Screenshot.h"

#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image_write.h>  // PNG encoding of the frame
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

void Screenshot::request(const std::filesystem::path& path) {
    s_pending = path;
}

std::optional<std::filesystem::path> Screenshot::take() {
    auto p = std::move(s_pending);
    s_pending.reset();
    return p;
}

bool Screenshot::writePng(const std::filesystem::path& path, int width, int height,
                          const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return false;
    // stb writes top row first; GL hands the bottom row first. A negative stride flips it.
    const int stride = width * 4;
    const unsigned char* lastRow =
        rgba + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1);
    if (!stbi_write_png(path.string().c_str(), width, height, 4, lastRow, -stride)) {
        spdlog::warn("screenshot: cannot write {}", path.string());
        return false;
    }
    spdlog::info("screenshot: {}", path.string());
    return true;
}

std::filesystem::path Screenshot::nextFreeName(int& count, const std::filesystem::path& dir) {
    std::filesystem::path p;
    std::error_code ec;
    do {
        ++count;
        p = dir / ("screenshot" + std::to_string(count) + ".png");
    } while (std::filesystem::exists(p, ec));
    return p;
}

}  // namespace engine
