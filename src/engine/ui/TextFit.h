#pragma once
// How a label's text fits its box. The text keeps the label's font size when it fits on one line;
// else it shrinks, down to a readable floor; else it goes onto two lines (broken at a space, or
// between two CJK characters, where the lines come out most even), at the largest size from the
// label's own down to the floor at which both lines fit. A text that does not fit even so is
// drawn smaller than the floor, as large as it fits, and is reported as not fitting: its box
// or its text wants changing.
//
// Sizes are pixels of the screen the label is drawn on. The measure is the renderer's (the same
// fonts and hinting as the drawn text), so what fits here fits on screen.

#include <cstddef>
#include <functional>
#include <string_view>

namespace engine {

class UILabel;

struct TextFit {
    static constexpr std::size_t ONE_LINE = static_cast<std::size_t>(-1);

    int px = 0;                       // pixel size to draw at
    std::size_t lineEnd = ONE_LINE;   // byte end of the first line; ONE_LINE: the text is one line
    std::size_t nextLine = ONE_LINE;  // byte start of the second line (after the space it broke at)
    int width = 0, height = 0;        // pixels of the whole block (the lines stacked, centred)
    bool fits = true;                 // false: drawn below the floor, or spilling out even so

    bool twoLines() const { return lineEnd != ONE_LINE; }
};

// The pixel width and height of one line of text at a pixel size; false when it cannot be drawn.
using MeasureText = std::function<bool(std::string_view text, int px, int& width, int& height)>;

// The fit of a text into a box of boxWidth x boxHeight pixels, starting from the pixel size px and
// shrinking no further than floorPx before it wraps. A box with no width or height keeps the text
// at its size on one line (nothing to fit into).
TextFit fitText(std::string_view text, int px, int floorPx, int boxWidth, int boxHeight,
                const MeasureText& measure);

// A label's text fitted to the label's box as the renderer draws it, on a screen with pixelsPerUnit
// pixels to the UI unit. pixelSize and box, when given, receive the label's own pixel size and its
// box in pixels.
TextFit fitLabel(const UILabel& label, std::string_view text, float pixelsPerUnit, const MeasureText& measure,
                 int* pixelSize = nullptr, int* boxWidth = nullptr, int* boxHeight = nullptr);

// The two lines of a fitted text (the second empty for one line).
std::string_view firstLine(std::string_view text, const TextFit& fit);
std::string_view secondLine(std::string_view text, const TextFit& fit);

}  // namespace engine
