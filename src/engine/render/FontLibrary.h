#pragma once
// Text for the UI pass: fonts found through fontconfig (DejaVu Sans, then Droid Sans Fallback for
// Chinese and Japanese, then NanumGothic for Korean), opened per pixel size through SDL2_ttf, and
// text rendered to RGBA pixels. A text is drawn with the first font that has every one of its
// characters, else in runs, each in the first font that has its characters; a character no font
// has is logged and drawn as a box. A machine without the fonts logs it once and shows no text
// rather than fail.
//
// Numbers change several times a second on a score display, and every shaped render allocates inside
// SDL_ttf and HarfBuzz. A text made only of digits and the few marks numbers are written with
// (composable) is instead put together from glyphs rendered once per pixel size in the first font,
// so measuring and drawing it allocate nothing once that size has been seen (the caller's pixel
// buffer aside, which keeps its capacity). Those characters have no kerning or ligatures in the
// fonts we use, so the result matches the shaped render.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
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
    // As render, but always shaped by SDL_ttf, composable or not (what composing must look like).
    bool renderShaped(std::string_view utf8, int pixelSize, int& width, int& height,
                      std::vector<std::uint8_t>& rgba);
    // Two lines, each centred, the second below the first (an empty second: render as one line).
    bool renderLines(std::string_view first, std::string_view second, int pixelSize, int& width, int& height,
                     std::vector<std::uint8_t>& rgba);
    // The size that render gives the text, without drawing it. False when no font can draw it.
    bool measure(std::string_view utf8, int pixelSize, int& width, int& height);
    bool available() const { return !files_.empty(); }
    // Whether one of the fonts has every character of the text (else render shows boxes).
    bool covers(std::string_view utf8);
    // Whether the text is made only of the characters that are composed from cached glyphs.
    static bool composable(std::string_view utf8);

    // The characters of composable texts (the times sign of a counter's "×12").
    static constexpr std::array<char32_t, 19> COMPOSED = {U'0', U'1', U'2', U'3', U'4',     U'5', U'6',
                                                          U'7', U'8', U'9', U'+', U'-',     U'.', U',',
                                                          U':', U'/', U'%', U' ', U'\u00D7'};
    // The index of a code point in COMPOSED, or -1.
    static int composedIndex(char32_t codePoint);

  private:
    void* font(std::size_t file, int pixelSize);                // TTF_Font*
    void* fontWithEvery(std::string_view utf8, int pixelSize);  // TTF_Font*, or nullptr
    int fontFor(std::uint32_t codePoint, int pixelSize);        // the first font with it, or -1
    // The text in runs of one font each (font index, text); false when no font is open.
    bool splitRuns(std::string_view utf8, int pixelSize, std::vector<std::pair<int, std::string>>& runs);
    // The composed characters at one pixel size: alpha masks and their placement on the pen line.
    struct Glyph {
        int left = 0;     // of the mask, from the pen position
        int advance = 0;  // pen movement
        int w = 0, h = 0;
        std::vector<std::uint8_t> alpha;
    };
    struct GlyphSet {
        int px = 0;
        bool ok = false;  // false: the first font cannot draw them at this size (shaped instead)
        std::array<Glyph, COMPOSED.size()> glyphs;
    };
    const GlyphSet* glyphSet(int pixelSize);
    // The composed text's width and height; false when it is not composed (no glyph set).
    bool composedSize(const GlyphSet& set, std::string_view utf8, int& width, int& height, int& left) const;
    void compose(const GlyphSet& set, std::string_view utf8, int width, int height, int left,
                 std::vector<std::uint8_t>& rgba) const;
    std::vector<std::unique_ptr<GlyphSet>> glyphSets_;
    // Shaped texts measured lately: fitting a label measures its text at every change, and the
    // texts that come and go during play (a pop-up, "×3") would shape, and allocate, each time.
    // Slots keep their strings' storage, so a steady game measures without touching the heap.
    struct Measured {
        std::string text;
        int px = 0, w = 0, h = 0;
    };
    static constexpr std::size_t MEASURED_SLOTS = 64, MEASURED_MAX_BYTES = 96;
    std::array<Measured, MEASURED_SLOTS> measured_;
    std::size_t measuredNext_ = 0, measuredUsed_ = 0;

    std::vector<std::string> files_;  // in order of preference
    std::map<std::pair<std::size_t, int>, void*> open_;
    bool ttf_ = false;
    static constexpr int MAX_MISSING_REPORTS = 20;
    int missingReported_ = 0;
};

}  // namespace engine
