#pragma once
// Screenshots: a request names a PNG file; the windowed renderer writes the next finished frame
// there. Headless runs have no pixels: a request is logged and dropped.

#include <filesystem>
#include <optional>

namespace engine {

class Screenshot {
  public:
    // Asks for the next frame to be saved as PNG at path (relative to the working directory).
    static void request(const std::filesystem::path& path);
    // The renderer takes the pending request, if any.
    static std::optional<std::filesystem::path> take();
    static bool pending() { return s_pending.has_value(); }
    // Writes RGBA pixels, rows bottom to top as GL reads them, to a PNG. False (logged) on failure;
    // a symbolic link or anything but a regular file under the name is refused (openOwnFile).
    static bool writePng(const std::filesystem::path& path, int width, int height, const unsigned char* rgba);

    // The first free name "screenshot<N>.png" in dir after `count`, which it advances: the F9 rule.
    // A name under which anything exists, even a link to nowhere, is taken.
    static std::filesystem::path nextFreeName(int& count, const std::filesystem::path& dir = {});

  private:
    static inline std::optional<std::filesystem::path> s_pending;
};

}  // namespace engine
