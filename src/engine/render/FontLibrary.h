#pragma once
// Text for the UI pass: fonts found through fontconfig (DejaVu Sans, then Droid Sans Fallback for
// Chinese and Japanese, then NanumGothic for Korean), opened per pixel size through SDL2_ttf, and
// text rendered to RGBA pixels. A text is drawn with the first font that has every one of its
// characters, else in runs, each in the first font that has its characters; a character no font
// has is logged and drawn as a box. A machine without the fonts logs it once and shows no text
// rather than fail.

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
    // The file of a font that covers a language ("ko"), or "" when fontconfig knows none.
    static std::string findFontForLanguage(const std::string& lang);

    // Renders UTF-8 text in white at a pixel size into rgba (rows top to bottom, alpha in the
    // glyphs). False when no font can draw it.
    bool render(std::string_view utf8, int pixelSize, int& width, int& height,
                std::vector<std::uint8_t>& rgba);
    // Two lines, each centred, the second below the first (an empty second: render as one line).
    bool renderLines(std::string_view first, std::string_view second, int pixelSize, int& width, int& height,
                     std::vector<std::uint8_t>& rgba);
    // The size that render gives the text, without drawing it. False when no font can draw it.
    bool measure(std::string_view utf8, int pixelSize, int& width, int& height);
    bool available() const { return !files_.empty(); }
    // Whether one of the fonts has every character of the text (else render shows boxes).
    bool covers(std::string_view utf8);

  private:
    void* font(std::size_t file, int pixelSize);                // TTF_Font*
    void* fontWithEvery(std::string_view utf8, int pixelSize);  // TTF_Font*, or nullptr
    int fontFor(std::uint32_t codePoint, int pixelSize);        // the first font with it, or -1
    // The text in runs of one font each (font index, text); false when no font is open.
    bool splitRuns(std::string_view utf8, int pixelSize, std::vector<std::pair<int, std::string>>& runs);
    std::vector<std::string> files_;  // in order of preference
    std::map<std::pair<std::size_t, int>, void*> open_;
    bool ttf_ = false;
    static constexpr int MAX_MISSING_REPORTS = 20;
    int missingReported_ = 0;
};

}  // namespace engine
