#include "engine/render/FontLibrary.h"

#include <algorithm>

#include <SDL2/SDL_ttf.h>           // glyph shaping and rasterising
#include <fontconfig/fontconfig.h>  // where the fonts live
#include <spdlog/spdlog.h>

namespace engine {

namespace {

// Decodes the next UTF-8 code point; malformed bytes read as U+FFFD.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    std::uint32_t cp = c & (0x3F >> extra);
    while (extra-- > 0) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

std::string FontLibrary::findFont(const std::string& family) {
    if (!FcInit()) return {};
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) return {};
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* found = nullptr;
        // fontconfig always matches something; only take the family asked for.
        if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
            FcStrCmpIgnoreCase(found, reinterpret_cast<const FcChar8*>(family.c_str())) == 0 &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return path;
}

FontLibrary::FontLibrary() {
    if (TTF_Init() != 0) {
        spdlog::warn("text: SDL_ttf does not start ({}); no text is drawn", TTF_GetError());
        return;
    }
    ttf_ = true;
    for (const char* family : {"DejaVu Sans", "Droid Sans Fallback", "NanumGothic"}) {
        const std::string file = findFont(family);
        if (file.empty())
            spdlog::warn("text: font '{}' not found; texts that need it fall back to the next font", family);
        else
            files_.push_back(file);
    }
    if (files_.empty()) spdlog::warn("text: no font found; no text is drawn");
}

FontLibrary::~FontLibrary() {
    for (auto& [key, f] : open_)
        if (f) TTF_CloseFont(static_cast<TTF_Font*>(f));
    if (ttf_) TTF_Quit();
}

void* FontLibrary::font(std::size_t file, int px) {
    auto key = std::make_pair(file, px);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(files_[file].c_str(), px);
    if (!f) spdlog::warn("text: cannot open {}: {}", files_[file], TTF_GetError());
    open_[key] = f;
    return f;
}

void* FontLibrary::fontFor(std::string_view text, int px) {
    for (std::size_t f = 0; f < files_.size(); ++f) {
        auto* font = static_cast<TTF_Font*>(this->font(f, px));
        if (!font) continue;
        bool all = true;
        for (std::size_t i = 0; i < text.size() && all;) {
            const std::uint32_t cp = nextCodePoint(text, i);
            if (cp > ' ' && !TTF_GlyphIsProvided32(font, cp)) all = false;
        }
        if (all) return font;
    }
    return nullptr;
}

int FontLibrary::fontIndexFor(std::uint32_t cp, int px) {
    for (std::size_t f = 0; f < files_.size(); ++f) {
        auto* font = static_cast<TTF_Font*>(this->font(f, px));
        if (font && TTF_GlyphIsProvided32(font, cp)) return static_cast<int>(f);
    }
    return -1;
}

bool FontLibrary::covers(std::string_view text, int px) {
    px = std::max(px, 4);
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = nextCodePoint(text, i);
        if (cp > ' ' && fontIndexFor(cp, px) < 0) return false;
    }
    return true;
}

namespace {

// Copies an SDL surface into RGBA rows at (x, y) of a w-wide buffer.
bool blit(SDL_Surface* s, std::vector<std::uint8_t>& rgba, int w, int x, int y) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
    if (!conv) return false;
    for (int row = 0; row < conv->h; ++row)
        std::copy_n(static_cast<const std::uint8_t*>(conv->pixels) + row * conv->pitch, conv->w * 4,
                    rgba.data() + (static_cast<std::size_t>(y + row) * static_cast<std::size_t>(w) +
                                   static_cast<std::size_t>(x)) *
                                      4);
    SDL_FreeSurface(conv);
    return true;
}

}  // namespace

bool FontLibrary::render(std::string_view text, int px, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    if (files_.empty() || text.empty()) return false;
    px = std::max(px, 4);
    constexpr SDL_Color WHITE{255, 255, 255, 255};
    // One font with every character draws the text whole, with its kerning.
    if (auto* whole = static_cast<TTF_Font*>(fontFor(text, px))) {
        const std::string copy(text);
        SDL_Surface* s = TTF_RenderUTF8_Blended(whole, copy.c_str(), WHITE);
        if (!s) return false;
        w = s->w;
        h = s->h;
        rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
        const bool ok = blit(s, rgba, w, 0, 0);
        SDL_FreeSurface(s);
        return ok;
    }
    // Mixed scripts (Latin digits inside CJK text): runs of characters, each in the first font that
    // has them, set side by side on one baseline. Spaces stay with the run they are in; a
    // character no font has is drawn by the first font (as a box).
    struct Run {
        TTF_Font* font;
        SDL_Surface* surface;
    };
    std::vector<Run> runs;
    std::string piece;
    int current = -1;
    auto flush = [&] {
        if (piece.empty()) return;
        auto* f = static_cast<TTF_Font*>(font(static_cast<std::size_t>(std::max(current, 0)), px));
        if (SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, piece.c_str(), WHITE) : nullptr)
            runs.push_back({f, s});
        piece.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t from = i;
        const std::uint32_t cp = nextCodePoint(text, i);
        if (cp > ' ') {
            int f = fontIndexFor(cp, px);
            if (f < 0) f = 0;
            if (f != current && !piece.empty()) flush();
            current = f;
        }
        piece.append(text.substr(from, i - from));
    }
    flush();
    if (runs.empty()) return false;
    int ascent = 0, below = 0;
    w = 0;
    for (const Run& r : runs) {
        ascent = std::max(ascent, TTF_FontAscent(r.font));
        below = std::max(below, r.surface->h - TTF_FontAscent(r.font));
        w += r.surface->w;
    }
    h = ascent + below;
    rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    bool ok = true;
    int x = 0;
    for (const Run& r : runs) {
        ok = blit(r.surface, rgba, w, x, ascent - TTF_FontAscent(r.font)) && ok;
        x += r.surface->w;
        SDL_FreeSurface(r.surface);
    }
    return ok;
}

}  // namespace engine
