/*
 * Finds font files through fontconfig, then measures text and draws it as white RGBA pixels,
 * either from cached glyph masks or as shaped runs. The constructor fills files_, and from then on
 * a font is named by its index there; font() opens a file at a pixel size on first use and keeps
 * the handle until the destructor. render and measure take the same fork: composable text goes
 * through glyphSet and composedSize, the rest through splitRuns and SDL_ttf. Both raise the pixel
 * size to at least 4 first, so they look up the same cached fonts and glyph sets.
 */
#include "engine/render/FontLibrary.h"

#include <algorithm>

#include <SDL2/SDL_ttf.h>           // glyph shaping and rasterising
#include <fontconfig/fontconfig.h>  // where the fonts live
#include <spdlog/spdlog.h>

#include "engine/core/Utf8.h"

namespace engine {

namespace {

// The file of fontconfig's best match for a pattern, when accept agrees that it is what was asked
// for (fontconfig always matches something). Takes the pattern.
template <typename Accept>
std::string bestFile(FcPattern* pat, Accept accept) {
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string path;
    FcChar8* file = nullptr;
    // The string belongs to the match, so it is copied into path before the match is destroyed
    // below.
    if (match && accept(match) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return path;
}

}  // namespace

// The name is parsed as a fontconfig pattern, but the answer is compared with the whole string,
// ignoring case. So only a plain family name can succeed, not one with a size or properties
// attached.
std::string FontLibrary::findFont(const std::string& family) {
    if (!FcInit()) return {};
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) return {};
    const auto* wanted = reinterpret_cast<const FcChar8*>(family.c_str());
    return bestFile(pat, [wanted](FcPattern* match) {
        FcChar8* found = nullptr;
        return FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
               FcStrCmpIgnoreCase(found, wanted) == 0;
    });
}

std::string FontLibrary::findFontForLanguage(const std::string& lang) {
    if (!FcInit()) return {};
    FcPattern* pat = FcPatternCreate();
    const auto* wanted = reinterpret_cast<const FcChar8*>(lang.c_str());
    FcLangSet* want = FcLangSetCreate();
    FcLangSetAdd(want, wanted);
    FcPatternAddLangSet(pat, FC_LANG, want);
    // The pattern holds its own copy of the language set, so this one is released here. The set
    // read back from the match stays the match's property and is not freed.
    FcLangSetDestroy(want);
    return bestFile(pat, [wanted](FcPattern* match) {
        FcLangSet* has = nullptr;
        // FcLangEqual asks for the exact language; a font that has it only for a different
        // territory is turned down.
        return FcPatternGetLangSet(match, FC_LANG, 0, &has) == FcResultMatch &&
               FcLangSetHasLang(has, wanted) == FcLangEqual;
    });
}

FontLibrary::FontLibrary() {
    if (TTF_Init() != 0) {
        spdlog::warn("text: SDL_ttf does not start ({}); no text is drawn", TTF_GetError());
        return;
    }
    ttf_ = true;
    // Droid Sans Fallback has the Chinese and Japanese characters but no Hangul: Korean needs a
    // font of its own (NanumGothic, else whichever font fontconfig has for Korean).
    for (const char* family : {"DejaVu Sans", "Droid Sans Fallback", "NanumGothic"}) {
        // A font that is not found takes no slot, so the later ones move up: without the first
        // family, index 0 is the next one found, and that font then supplies the composed glyphs
        // and the boxes.
        std::string file = findFont(family);
        if (file.empty() && std::string_view(family) == "NanumGothic") file = findFontForLanguage("ko");
        if (file.empty())
            spdlog::warn("text: font '{}' not found; texts that need it fall back to the next font", family);
        else
            files_.push_back(file);
    }
    if (files_.empty()) spdlog::warn("text: no font found; no text is drawn");
}

FontLibrary::~FontLibrary() {
    // Fonts have to be closed before TTF_Quit shuts the library down. A null entry records a file
    // that did not open.
    for (auto& [key, f] : open_)
        if (f) TTF_CloseFont(static_cast<TTF_Font*>(f));
    if (ttf_) TTF_Quit();
}

// The index must be below files_.size(). A failed open is stored as nullptr too, so the same file
// and size is neither tried nor logged again.
void* FontLibrary::font(std::size_t file, int px) {
    auto key = std::make_pair(file, px);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(files_[file].c_str(), px);
    if (!f) spdlog::warn("text: cannot open {}: {}", files_[file], TTF_GetError());
    open_[key] = f;
    return f;
}

void* FontLibrary::fontWithEvery(std::string_view text, int px) {
    for (std::size_t f = 0; f < files_.size(); ++f) {
        auto* font = static_cast<TTF_Font*>(this->font(f, px));
        if (!font) continue;
        bool all = true;
        for (std::size_t i = 0; i < text.size() && all;) {
            const std::uint32_t cp = nextCodePoint(text, i);
            // Spaces and control characters never rule a font out. nextCodePoint moves i past the
            // character it reads, which is why these loops have no increment of their own.
            if (cp > ' ' && !TTF_GlyphIsProvided32(font, cp)) all = false;
        }
        if (all) return font;
    }
    return nullptr;
}

int FontLibrary::fontFor(std::uint32_t cp, int px) {
    for (std::size_t f = 0; f < files_.size(); ++f) {
        auto* font = static_cast<TTF_Font*>(this->font(f, px));
        if (font && TTF_GlyphIsProvided32(font, cp)) return static_cast<int>(f);
    }
    return -1;
}

bool FontLibrary::covers(std::string_view text) {
    // Which characters a font has does not hang on the size, so one fixed size will do, and its
    // handles are reused by later calls.
    constexpr int px = 24;
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = nextCodePoint(text, i);
        if (cp > ' ' && fontFor(cp, px) < 0) return false;
    }
    return true;
}

namespace {

// One run of text rendered in one font, as R, G, B, A bytes; with the font's ascent, to line the
// runs up on a common baseline.
struct RenderedRun {
    // Freed by hand at the end of renderShaped; the struct has no destructor, so a copy shares the
    // surface.
    SDL_Surface* pixels = nullptr;
    int ascent = 0;
};

// The caller frees the returned surface. It is nullptr when either the rendering or the conversion
// fails.
SDL_Surface* renderRgba(TTF_Font* font, const std::string& utf8) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
    SDL_FreeSurface(s);
    return conv;
}

}  // namespace

// The result is also the glyph's place in GlyphSet::glyphs: '7' gives 7, '+' gives 10 and the
// times sign 18.
int FontLibrary::composedIndex(char32_t cp) {
    for (std::size_t i = 0; i < COMPOSED.size(); ++i)
        if (COMPOSED[i] == cp) return static_cast<int>(i);
    return -1;
}

// composedSize and compose index the glyphs with composedIndex unchecked, so a text must pass this
// test before it reaches them.
bool FontLibrary::composable(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size();)
        if (composedIndex(nextCodePoint(text, i)) < 0) return false;
    return true;
}

// Sets are held by unique_ptr, so a returned pointer survives growth of the vector. One character
// that cannot be made spoils the whole set; the failed set is kept as well, so the size is not
// attempted again.
const FontLibrary::GlyphSet* FontLibrary::glyphSet(int px) {
    for (const auto& set : glyphSets_)
        if (set->px == px) return set->ok ? set.get() : nullptr;
    auto set = std::make_unique<GlyphSet>();
    set->px = px;
    auto* f = files_.empty() ? nullptr : static_cast<TTF_Font*>(font(0, px));
    set->ok = f != nullptr;
    for (std::size_t i = 0; i < COMPOSED.size() && set->ok; ++i) {
        const char32_t c = COMPOSED[i];
        Glyph& g = set->glyphs[i];
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (!TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) ||
            TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) != 0) {
            set->ok = false;
            break;
        }
        g.advance = advance;
        // A minx of -1 puts the mask one pixel left of the pen; a minx of 2 counts as 0.
        g.left = std::min(minx, 0);  // SDL_ttf starts a text left of the pen for such a glyph
        if (c == ' ') {
            // A space gets an empty mask as wide as its advance and as high as the font, so it
            // needs no rendering and still counts towards the text's size.
            g.w = advance;
            g.h = TTF_FontHeight(f);
            g.alpha.assign(static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h), 0);
            continue;
        }
        // The one character as UTF-8 (all of them lie below U+0800).
        const char one[3] = {c < 0x80 ? static_cast<char>(c) : static_cast<char>(0xC0 | (c >> 6)),
                             c < 0x80 ? '\0' : static_cast<char>(0x80 | (c & 0x3F)), '\0'};
        // For the times sign, U+00D7, the array holds the bytes C3 97 and a terminator.
        SDL_Surface* s = renderRgba(f, one);
        if (!s) {
            set->ok = false;
            break;
        }
        g.w = s->w;
        g.h = s->h;
        g.alpha.resize(static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h));
        // Only the alpha byte, the fourth of each pixel, is kept. Surface rows lie pitch bytes
        // apart, while the mask is packed at g.w bytes a row.
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                g.alpha[static_cast<std::size_t>(y * g.w + x)] =
                    static_cast<const std::uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
        SDL_FreeSurface(s);
    }
    if (!set->ok) spdlog::info("text: numbers at {} pixels are shaped like other texts", px);
    glyphSets_.push_back(std::move(set));
    // set was moved from above, so the result is read from the vector.
    return glyphSets_.back()->ok ? glyphSets_.back().get() : nullptr;
}

bool FontLibrary::composedSize(const GlyphSet& set, std::string_view text, int& w, int& h, int& left) const {
    int pen = 0, lo = 0, hi = 0;
    h = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Glyph& g = set.glyphs[static_cast<std::size_t>(composedIndex(nextCodePoint(text, i)))];
        // The box covers ink and advances alike. Two glyphs with left -1, width 11 and advance 10
        // give lo = -1 and hi = 20: the text is 21 wide and left is -1.
        lo = std::min(lo, pen + g.left);
        hi = std::max(hi, std::max(pen + g.left + g.w, pen + g.advance));
        h = std::max(h, g.h);
        pen += g.advance;
    }
    w = hi - lo;
    left = lo;
    return w > 0 && h > 0;
}

void FontLibrary::compose(const GlyphSet& set, std::string_view text, int w, int h, int left,
                          std::vector<std::uint8_t>& rgba) const {
    rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    // Starting at -left brings the leftmost ink to column 0. In the example of composedSize the
    // pen starts at 1, the masks fill columns 0 to 10 and 10 to 20, and they share column 10.
    int pen = -left;
    for (std::size_t i = 0; i < text.size();) {
        const Glyph& g = set.glyphs[static_cast<std::size_t>(composedIndex(nextCodePoint(text, i)))];
        const int x0 = pen + g.left;
        for (int y = 0; y < g.h && y < h; ++y)
            for (int x = 0; x < g.w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= w) continue;
                const std::uint8_t a = g.alpha[static_cast<std::size_t>(y * g.w + x)];
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                         static_cast<std::size_t>(tx)) *
                                        4];
                // Neighbours may overlap by a pixel of antialiasing: the stronger ink wins.
                if (a > p[3]) p[0] = p[1] = p[2] = 255, p[3] = a;
            }
        pen += g.advance;
    }
}

// Callers make sure that files_ is not empty, since index 0 is the fallback. Characters no font
// has still give true; only an empty list of runs gives false.
bool FontLibrary::splitRuns(std::string_view text, int px, std::vector<std::pair<int, std::string>>& runs) {
    runs.clear();
    // The whole text in the first font with every character (kerning across the text); else runs
    // of characters, each in the first font that has them: the CJK fallback font has no Latin
    // letters or digits, and a Chinese text may well say "500" or "Nearmiss".
    if (auto* whole = static_cast<TTF_Font*>(fontWithEvery(text, px))) {
        // Finds the index behind the handle. Comparing pointers works because font() returns the
        // same cached handle for the same file and size.
        for (std::size_t f = 0; f < files_.size(); ++f)
            if (font(f, px) == whole) {
                runs.emplace_back(static_cast<int>(f), std::string(text));
                break;
            }
        return true;
    }
    bool missing = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t from = i;
        const std::uint32_t cp = nextCodePoint(text, i);
        // A space or control character stays in the run before it, so it does not force a change
        // of font. A Chinese word, a space and "500" become two runs, with the space in the first.
        int f = cp <= ' ' && !runs.empty() ? runs.back().first : fontFor(cp, px);
        if (f < 0) {
            missing = true;
            f = 0;  // drawn as the first font's box
        }
        if (runs.empty() || runs.back().first != f) runs.emplace_back(f, std::string());
        runs.back().second.append(text.substr(from, i - from));
    }
    // A character no font has is a gap in the machine's fonts or in a translation: say which
    // text, a few times, rather than leave only boxes on the screen to tell.
    if (missing && missingReported_ < MAX_MISSING_REPORTS) {
        ++missingReported_;
        spdlog::warn("text: no font has every character of '{}'; missing glyphs show as boxes", text);
    }
    return !runs.empty();
}

// After false, w may hold the sum of the runs measured so far, so callers must go by the return
// value.
bool FontLibrary::measure(std::string_view text, int px, int& w, int& h) {
    w = h = 0;
    if (files_.empty() || text.empty()) return false;
    px = std::max(px, 4);
    if (composable(text))
        if (const GlyphSet* set = glyphSet(px)) {
            int left = 0;
            return composedSize(*set, text, w, h, left);
        }
    // Only shaped texts are stored here; composed ones have returned above. The key is the text
    // with the raised pixel size.
    for (std::size_t i = 0; i < measuredUsed_; ++i)
        if (measured_[i].px == px && measured_[i].text == text) {
            w = measured_[i].w;
            h = measured_[i].h;
            return true;
        }
    std::vector<std::pair<int, std::string>> runs;
    if (!splitRuns(text, px, runs)) return false;
    int baseline = 0, below = 0;
    for (const auto& [f, utf8] : runs) {
        auto* font = static_cast<TTF_Font*>(this->font(static_cast<std::size_t>(f), px));
        int rw = 0, rh = 0;
        if (!font || TTF_SizeUTF8(font, utf8.c_str(), &rw, &rh) != 0) return false;
        const int ascent = TTF_FontAscent(font);
        // Ascent and the part below the baseline are maximised separately. Runs with ascent 20 of
        // height 25 and ascent 22 of height 24 give 22 + 5 = 27, more than either height.
        // renderShaped does the same sum on its surfaces, and the two must stay alike for a
        // measured text to fit.
        baseline = std::max(baseline, ascent);
        below = std::max(below, rh - ascent);
        w += rw;
    }
    h = baseline + below;
    if (w <= 0 || h <= 0) return false;
    if (text.size() <= MEASURED_MAX_BYTES) {
        Measured& slot = measured_[measuredNext_];
        // The storage is reserved once per slot; later texts of up to MEASURED_MAX_BYTES are then
        // assigned without allocating.
        if (slot.text.capacity() < MEASURED_MAX_BYTES) slot.text.reserve(MEASURED_MAX_BYTES);
        slot.text.assign(text);
        slot.px = px;
        slot.w = w;
        slot.h = h;
        measuredNext_ = (measuredNext_ + 1) % MEASURED_SLOTS;
        // The slots form a ring that overwrites the oldest entry. measuredUsed_ grows to 64 when
        // the index first wraps to 0 and stays there, so the search above never reads an unfilled
        // slot.
        measuredUsed_ = std::max(measuredUsed_, measuredNext_ == 0 ? MEASURED_SLOTS : measuredNext_);
    }
    return true;
}

bool FontLibrary::renderLines(std::string_view first, std::string_view second, int px, int& w, int& h,
                              std::vector<std::uint8_t>& rgba) {
    if (second.empty()) return render(first, px, w, h, rgba);
    std::vector<std::uint8_t> top, bottom;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    // Both lines are rendered before any output is written, so a failure here leaves w, h and rgba
    // as they were.
    if (!render(first, px, w1, h1, top) || !render(second, px, w2, h2, bottom)) return false;
    w = std::max(w1, w2);
    h = h1 + h2;
    rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    auto place = [&](const std::vector<std::uint8_t>& src, int sw, int sh, int y0) {
        const int x0 = (w - sw) / 2;
        for (int y = 0; y < sh; ++y)
            std::copy_n(src.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) * 4,
                        static_cast<std::size_t>(sw) * 4,
                        rgba.data() + (static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(w) +
                                       static_cast<std::size_t>(x0)) *
                                          4);
    };
    place(top, w1, h1, 0);
    place(bottom, w2, h2, h1);
    return true;
}

bool FontLibrary::render(std::string_view text, int px, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    if (files_.empty() || text.empty()) return false;
    px = std::max(px, 4);
    if (composable(text))
        if (const GlyphSet* set = glyphSet(px)) {
            int left = 0;
            if (!composedSize(*set, text, w, h, left)) return false;
            compose(*set, text, w, h, left, rgba);
            return true;
        }
    // Reached also by composable text whose glyph set could not be made at this size.
    return renderShaped(text, px, w, h, rgba);
}

bool FontLibrary::renderShaped(std::string_view text, int px, int& w, int& h,
                               std::vector<std::uint8_t>& rgba) {
    if (files_.empty() || text.empty()) return false;
    px = std::max(px, 4);
    std::vector<std::pair<int, std::string>> runs;  // font, text
    if (!splitRuns(text, px, runs)) return false;

    // Every run is rendered before any is copied, because the common baseline and the buffer's
    // size depend on them all.
    std::vector<RenderedRun> done;
    done.reserve(runs.size());
    bool ok = !runs.empty();
    for (const auto& [f, utf8] : runs) {
        auto* font = static_cast<TTF_Font*>(this->font(static_cast<std::size_t>(f), px));
        SDL_Surface* s = font ? renderRgba(font, utf8) : nullptr;
        if (!s) {
            ok = false;
            break;
        }
        done.push_back({s, TTF_FontAscent(font)});
    }
    if (ok) {
        int baseline = 0, below = 0;
        w = 0;
        for (const RenderedRun& r : done) {
            baseline = std::max(baseline, r.ascent);
            below = std::max(below, r.pixels->h - r.ascent);
            w += r.pixels->w;
        }
        h = baseline + below;
        rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(std::max(h, 0)) * 4, 0);
        int x = 0;
        for (const RenderedRun& r : done) {
            // Lowers a run with a smaller ascent until its baseline meets the common one: ascent
            // 20 under a baseline of 22 starts at row 2.
            const int top = baseline - r.ascent;
            for (int y = 0; y < r.pixels->h; ++y)
                std::copy_n(static_cast<const std::uint8_t*>(r.pixels->pixels) + y * r.pixels->pitch,
                            r.pixels->w * 4,
                            rgba.data() + (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(w) +
                                           static_cast<std::size_t>(x)) *
                                              4);
            x += r.pixels->w;
        }
    }
    // Runs on success and failure alike, so surfaces made before a failed run are released too.
    for (RenderedRun& r : done) SDL_FreeSurface(r.pixels);
    return ok && w > 0 && h > 0;
}

}  // namespace engine
