#include "engine/render/Screenshot.h"

#include <unistd.h>  // close

#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/core/OwnFile.h"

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
    // Opened as a file of ours: a link or a FIFO planted under the name is refused, never followed.
    std::string error;
    struct Out {
        int fd;
        bool ok;
        std::string* error;
    } out{openOwnFile(path, OwnFileMode::Overwrite, error), true, &error};
    if (out.fd < 0) {
        spdlog::warn("screenshot: cannot write {}", error);
        return false;
    }
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<Out*>(context);
            if (o->ok)
                o->ok = writeAll(o->fd, {static_cast<const char*>(data), static_cast<std::size_t>(size)},
                                 *o->error);
        },
        &out, width, height, 4, lastRow, -stride);
    const bool closed = ::close(out.fd) == 0;
    if (!encoded || !out.ok || !closed) {
        spdlog::warn("screenshot: cannot write {}: {}", path.string(), error.empty() ? "not encoded" : error);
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
        // A name counts as taken by anything under it, a dangling link included.
    } while (std::filesystem::exists(std::filesystem::symlink_status(p, ec)));
    return p;
}

}  // namespace engine
