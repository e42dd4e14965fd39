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
    for (const char* family : {"DejaVu Sans", "Droid Sans Fallback"}) {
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

bool FontLibrary::render(std::string_view text, int px, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    if (files_.empty() || text.empty()) return false;
    px = std::max(px, 4);
    // The first font with every character; else the first one (missing glyphs show as boxes).
    TTF_Font* chosen = nullptr;
    for (std::size_t f = 0; f < files_.size() && !chosen; ++f) {
        auto* font = static_cast<TTF_Font*>(this->font(f, px));
        if (!font) continue;
        bool all = true;
        for (std::size_t i = 0; i < text.size() && all;) {
            const std::uint32_t cp = nextCodePoint(text, i);
            if (cp > ' ' && !TTF_GlyphIsProvided32(font, cp)) all = false;
        }
        if (all) chosen = font;
    }
    if (!chosen) chosen = static_cast<TTF_Font*>(font(0, px));
    if (!chosen) return false;
    const std::string copy(text);
    SDL_Surface* s = TTF_RenderUTF8_Blended(chosen, copy.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    w = s->w;
    h = s->h;
    rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // What the blended renderer makes: swizzled straight into the caller's buffer, without a
        // converted copy of the surface (one allocation fewer each time a label's text changes).
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
            std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
            for (int x = 0; x < w; ++x, out += 4) {
                const std::uint32_t p = row[x];
                out[0] = static_cast<std::uint8_t>(p >> 16);
                out[1] = static_cast<std::uint8_t>(p >> 8);
                out[2] = static_cast<std::uint8_t>(p);
                out[3] = static_cast<std::uint8_t>(p >> 24);
            }
        }
        SDL_FreeSurface(s);
        return true;
    }
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
    SDL_FreeSurface(s);
    if (!conv) return false;
    for (int y = 0; y < h; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(conv->pixels) + y * conv->pitch, w * 4,
                    rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4);
    SDL_FreeSurface(conv);
    return true;
}

}  // namespace engine
