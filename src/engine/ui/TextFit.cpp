/*
 * Finds the pixel size and the optional line break at which a text fits a box. fitText() lists the
 * possible breaks, picks the most even one, then tries sizes downwards: on one line, on two lines,
 * then below the floor. fitLabel() turns a label's font size and box into pixels and calls it. The
 * result holds byte offsets into the text, so firstLine() and secondLine() need the same text that
 * was fitted.
 */
#include "engine/ui/TextFit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// Han, kana and Hangul: scripts written without spaces, where a line may break between any two
// characters.
bool isCjk(std::uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Punctuation that must not begin a line (it closes what stands before it).
bool closesLine(std::uint32_t cp) {
    switch (cp) {
        case 0x3001:
        case 0x3002:
        case 0xFF01:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF1F:
        case 0x300D:
        case 0x300F:
        case 0xFF09:
        case 0x30FC:
        case 0x2026:
        case '!':
        case '?':
        case '.':
        case ',':
        case ':':
        case ';':
        case ')':
            return true;
        default:
            return false;
    }
}

// Byte offsets where the first line stops and the second starts; they differ by the spaces dropped
// at the break.
struct Break {
    std::size_t end, next;
};

// Every place the text may break into two non-empty lines.
std::vector<Break> breaks(std::string_view text) {
    std::vector<Break> out;
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const std::uint32_t cp = nextCodePoint(text, i);
        if (cp == ' ') {
            // A run of spaces is one break: "AB  CD" gives end 2 and next 4. Leading and trailing
            // runs give none, as one line would be empty.
            std::size_t next = i;
            while (next < text.size() && text[next] == ' ') ++next;
            if (at > 0 && next < text.size()) out.push_back({at, next});
            i = next;
            prev = ' ';
            continue;
        }
        // After a space the break is already listed, so prev must not be one.
        if (at > 0 && prev != ' ' && (isCjk(cp) || isCjk(prev)) && !closesLine(cp)) out.push_back({at, at});
        prev = cp;
    }
    return out;
}

}  // namespace

std::string_view firstLine(std::string_view text, const TextFit& fit) {
    return fit.twoLines() ? text.substr(0, fit.lineEnd) : text;
}

std::string_view secondLine(std::string_view text, const TextFit& fit) {
    // The min keeps substr() from throwing when the text is shorter than the fitted one.
    return fit.twoLines() ? text.substr(std::min(fit.nextLine, text.size())) : std::string_view();
}

TextFit fitText(std::string_view text, int px, int floorPx, int boxWidth, int boxHeight,
                const MeasureText& measure) {
    TextFit fit;
    // The clamp of floorPx below needs an upper bound of at least 1.
    px = std::max(px, 1);
    fit.px = px;
    int w = 0, h = 0;
    if (!measure(text, px, w, h)) return fit;  // nothing is drawn: nothing spills
    fit.width = w;
    fit.height = h;
    if (boxWidth <= 0 || boxHeight <= 0) return fit;
    floorPx = std::clamp(floorPx, 1, px);

    auto oneLine = [&](int size) {
        int lw = 0, lh = 0;
        if (!measure(text, size, lw, lh) || lw > boxWidth || lh > boxHeight) return false;
        fit = TextFit{size, TextFit::ONE_LINE, TextFit::ONE_LINE, lw, lh, true};
        return true;
    };
    // The break that makes the lines most even, judged at the label's own size.
    const std::vector<Break> candidates = breaks(text);
    const Break* best = nullptr;
    int bestWidth = 0;
    for (const Break& b : candidates) {
        int w1 = 0, w2 = 0, h1 = 0, h2 = 0;
        if (!measure(text.substr(0, b.end), px, w1, h1) || !measure(text.substr(b.next), px, w2, h2))
            continue;
        // At ten pixels a character, "aa bb cccc" has widest lines of 70 and 50 for its two
        // breaks, so the second wins; on a tie the earlier one stays.
        if (!best || std::max(w1, w2) < bestWidth) {
            best = &b;
            bestWidth = std::max(w1, w2);
        }
    }
    auto twoLines = [&](int size) {
        if (!best) return false;
        int w1 = 0, w2 = 0, h1 = 0, h2 = 0;
        if (!measure(text.substr(0, best->end), size, w1, h1) ||
            !measure(text.substr(best->next), size, w2, h2))
            return false;
        if (std::max(w1, w2) > boxWidth || h1 + h2 > boxHeight) return false;
        fit = TextFit{size, best->end, best->next, std::max(w1, w2), h1 + h2, true};
        return true;
    };

    // One line at the floor is preferred to two lines at full size, so every size is tried here
    // before any wrapping.
    for (int size = px; size >= floorPx; --size)
        if (oneLine(size)) return fit;
    for (int size = px; size >= floorPx; --size)
        if (twoLines(size)) return fit;
    // Below the floor: as large as it fits, one line or two, and said so.
    constexpr int SMALLEST = 6;
    // Both forms are tried at each size, so the largest that fits wins. A floor of 6 or less skips
    // the loop.
    for (int size = floorPx - 1; size >= SMALLEST; --size)
        if (oneLine(size) || twoLines(size)) {
            fit.fits = false;
            return fit;
        }
    // Nothing fitted: one line at 6 pixels, or at px if smaller, is measured and left to spill.
    fit.fits = false;
    fit.px = std::min(px, SMALLEST);
    if (measure(text, fit.px, w, h)) {
        fit.width = w;
        fit.height = h;
    }
    return fit;
}

TextFit fitLabel(const UILabel& label, std::string_view text, float k, const MeasureText& measure,
                 int* pixelSize, int* boxWidth, int* boxHeight) {
    // Rounded to the nearest pixel and at least 4: font size 15 at k 1.5 gives 22.5 and so 23.
    const int px = std::max(4, static_cast<int>(label.fontSize * k + 0.5f));
    const glm::vec2 box = label.fitBox() * k;
    // Truncated, so a part of a pixel is not counted as room.
    const int bw = static_cast<int>(box.x), bh = static_cast<int>(box.y);
    if (pixelSize) *pixelSize = px;
    if (boxWidth) *boxWidth = bw;
    if (boxHeight) *boxHeight = bh;
    const glm::vec2 own = label.drawnSize();
    if ((bw <= 0 || bh <= 0) && own.x > 0 && own.y > 0) {
        // A box, but no room for it on its face: drawn as it comes, and said so.
        TextFit fit = fitText(text, px, px, 0, 0, measure);
        fit.fits = false;
        return fit;
    }
    return fitText(text, px, label.floorPixels(px), bw, bh, measure);
}

}  // namespace engine
