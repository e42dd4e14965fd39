/*
 * Turns numbers and flags into text and back, with to_chars and from_chars doing the number work.
 * The format functions write into a local buffer large enough for the longest result, so they test
 * no error code. The number parsers share one path: trim blanks, drop a plus, convert into a local
 * variable, then demand that the whole text was used. Because out is set only after that, a caller
 * can preset a default, as the StorageUnit getters do.
 */
#include "game/save/ValueText.h"

#include <array>
#include <charconv>  // to_chars/from_chars: number texts that no locale touches
#include <system_error>

namespace game {

namespace {

// In " 42 " the first kept position is 1 and the last is 2, so 2 - 1 + 1 = 2 characters remain. A
// text of blanks alone becomes empty, which the parsers reject.
std::string_view trimBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A leading "+" is allowed, as a number format would read it; from_chars takes only "-".
bool dropPlus(std::string_view& text) {
    if (text.empty() || text.front() != '+') return true;
    text.remove_prefix(1);
    // from_chars would accept the "-5" left over from "+-5", so a second sign is refused here; a
    // lone "+" fails too.
    return !text.empty() && text.front() != '-' && text.front() != '+';
}

// lower must already be in lower case, since only text is folded.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

std::string formatInt(std::int64_t value) {
    std::array<char, 24> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    // The longest result, that of the lowest 64-bit value, has 20 characters. to_chars writes no
    // terminator, so result.ptr marks the end.
    return std::string(text.data(), result.ptr);
}

std::string formatFloat(float value) {
    // Fixed notation with the shortest digits that round-trip; the widest float needs 48 chars.
    std::array<char, 64> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return std::string(text.data(), result.ptr);
}

std::string formatBool(bool value) {
    return value ? "True" : "False";
}

bool parseInt32(std::string_view text, std::int32_t& out) {
    text = trimBlanks(text);
    if (!dropPlus(text)) return false;
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects leftovers such as "12abc" or "3.5", where from_chars stops early
    // without an error.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parseFloat(std::string_view text, float& out) {
    text = trimBlanks(text);
    if (!dropPlus(text)) return false;
    // Group separators are never written, so a single comma can only be a decimal comma.
    std::array<char, 64> copy{};
    const auto comma = text.find(',');
    if (comma != std::string_view::npos) {
        // "1,234.5" and "1,2,3" are refused, while "1,234" reads as 1.234. The size test keeps the
        // copying below within its 64 characters.
        if (text.find(',', comma + 1) != std::string_view::npos || text.find('.') != std::string_view::npos ||
            text.size() > copy.size()) {
            return false;
        }
        text.copy(copy.data(), text.size());
        copy[comma] = '.';
        // text now points into copy, which therefore has to be declared outside this block.
        text = std::string_view(copy.data(), text.size());
    }
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

// Only the two words count: "1" or an empty text returns false.
bool parseBool(std::string_view text, bool& out) {
    text = trimBlanks(text);
    if (equalsIgnoringCase(text, "true")) {
        out = true;
        return true;
    }
    if (equalsIgnoringCase(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

}  // namespace game
