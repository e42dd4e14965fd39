#pragma once
// Text for the UI pass: fonts found through fontconfig (DejaVu Sans, then Droid Sans Fallback for
// Chinese and Japanese, then NanumGothic for Korean), opened per pixel size through SDL2_ttf, and
// text rendered to RGBA pixels. A text is drawn with the first font that has every one of its
// characters, else in runs, each in the first font that has it; a machine without the fonts logs
// it once and shows no text rather than fail.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The file fontconfig picks for a family name, or "" when it has none of that family.
    static std::string findFont(const std::string& family);

    // Renders UTF-8 text in white at a pixel size into rgba (rows top to bottom, alpha in the
    // glyphs). False when no font can draw it.
    bool render(std::string_view utf8, int pixelSize, int& width, int& height,
                std::vector<std::uint8_t>& rgba);
    bool available() const { return !files_.empty(); }
    // True when the fonts together have every character of the text (spaces and controls aside).
    bool covers(std::string_view utf8, int pixelSize = 24);

  private:
    // The first font with every character of the text, or nullptr.
    void* fontFor(std::string_view utf8, int pixelSize);
    // The first font with that character, or -1.
    int fontIndexFor(std::uint32_t codePoint, int pixelSize);
    void* font(std::size_t file, int pixelSize);  // TTF_Font*
    std::vector<std::string> files_;              // in order of preference
    std::map<std::pair<std::size_t, int>, void*> open_;
    bool ttf_ = false;
};

}  // namespace engine
