/*
 * Turns script text into a list of typed commands. A stream is first read whole through the capped
 * reader and then handed to the text overload of parseScript, which main.cpp calls directly on
 * text it has already read. That overload cuts the text into lines and splits each into words; the
 * first word picks the branch that checks the argument count and ranges before the command is
 * moved into the output. Parsing stops at the first bad line and leaves the commands before it in
 * the output, so a caller must check the result before using the list.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/input/Input.h"

namespace app {

namespace {

// The words of a line, split at any whitespace (as the stream extraction the format was made
// with does: spaces, tabs, form feeds, vertical tabs).
std::vector<std::string> splitWords(std::string_view line) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
    };
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && space(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !space(line[at])) ++at;
        // Trailing whitespace leaves start at the end of the line; without this test it would add
        // an empty word and upset the argument counts.
        if (at > start) words.emplace_back(line.substr(start, at - start));
    }
    return words;
}

// Lines that are neither blank nor comments: an upper bound of the commands in text.
std::size_t countCommandLines(std::string_view text) {
    std::size_t count = 0;
    bool atStart = true;  // only whitespace seen so far on this line
    for (char c : text) {
        if (c == '\n') {
            atStart = true;
        } else if (atStart && c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') {
            atStart = false;
            if (c != '#') ++count;
        }
    }
    return count;
}

// The whole word must be consumed, so "1.5s" fails because end stops at the "s". from_chars also
// accepts "inf" and "nan", and a NaN would slip past a test such as seconds < 0, hence isfinite.
bool toDouble(const std::string& s, double& v) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// "3.5" fails because parsing stops at the point, and a number too large for long long fails
// through ec.
bool toInt(const std::string& s, long long& v) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

bool readCapped(std::istream& in, std::size_t maxBytes, std::string& text) {
    text.clear();
    char buffer[16384];
    // The last, short read sets the fail state but still delivers bytes, so gcount keeps the loop
    // going for them: 20000 bytes arrive as 16384 and then 3616, and the next read yields 0 and
    // ends it.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so text can pass the cap by less than one buffer before
        // reading stops; exactly maxBytes is accepted.
        if (text.size() > maxBytes) return false;
    }
    return true;
}

bool parseScript(std::istream& in, std::vector<ScriptCommand>& out, std::string& error) {
    std::string text;
    if (!readCapped(in, MAX_SCRIPT_BYTES, text)) {
        // The text overload, which otherwise empties out, is not reached on this path.
        out.clear();
        error = "line 1: the script holds more than " + std::to_string(MAX_SCRIPT_BYTES) + " bytes";
        return false;
    }
    return parseScript(text, out, error);
}

bool parseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error) {
    int lineNo = 0;
    out.clear();
    out.reserve(countCommandLines(text));  // no doubling slack on a long script
    std::size_t next = 0;
    while (next < text.size()) {
        // A last line without a newline ends at text.size(); next then lies past the end and the
        // loop stops.
        const std::size_t eol = std::min(text.find('\n', next), text.size());
        std::string_view raw = text.substr(next, eol - next);
        next = eol + 1;
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the line in the script.
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const auto first = raw.find_first_not_of(" \t");
        // A '#' starts a comment only as the first character after spaces and tabs; "wait 1 # x"
        // has three arguments and is refused.
        if (first == std::string::npos || raw[first] == '#') continue;
        const std::vector<std::string> w = splitWords(raw);
        if (w.empty()) continue;  // only other whitespace (form feed, vertical tab): a blank line
        const std::string& cmd = w[0];
        ScriptCommand c;
        c.line = lineNo;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why + ": " + std::string(raw.substr(first));
            return false;
        };
        // Counts the arguments without the command word. It has to come first in each condition,
        // since the short circuit keeps w[1] and later words from being read when they do not
        // exist.
        auto arity = [&](std::size_t lo, std::size_t hi) { return w.size() - 1 >= lo && w.size() - 1 <= hi; };
        if (cmd == "wait") {
            if (!arity(1, 1) || !toDouble(w[1], c.seconds) || c.seconds < 0)
                return fail("wait wants seconds >= 0");
            if (c.seconds > MAX_WAIT_SECONDS) return fail("wait is longer than a day of game time (86400 s)");
            c.type = ScriptCommand::Type::Wait;
        } else if (cmd == "frames") {
            if (!arity(1, 1) || !toInt(w[1], c.frames) || c.frames < 0)
                return fail("frames wants a count >= 0");
            if (c.frames > MAX_FRAMES) return fail("frames is more than a day of game time (5184000)");
            c.type = ScriptCommand::Type::Frames;
        } else if (cmd == "touch") {
            // Parsed as long long and limited to 0..1000 before the cast, so narrowing to int
            // cannot change the value.
            long long id = 0;
            double x = 0, y = 0;
            if (!arity(3, 3) || !toInt(w[1], id) || !toDouble(w[2], x) || !toDouble(w[3], y) || id < 0 ||
                id > 1000)
                return fail("touch wants ID X Y");
            c.type = ScriptCommand::Type::Touch;
            c.id = static_cast<int>(id);
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
        } else if (cmd == "release") {
            long long id = 0;
            if (!arity(1, 1) || !toInt(w[1], id) || id < 0 || id > 1000) return fail("release wants ID");
            c.type = ScriptCommand::Type::Release;
            c.id = static_cast<int>(id);
        } else if (cmd == "tilt") {
            // "tilt 0.5" keeps these defaults and gives (0.5, 0, -1); two arguments are refused,
            // as Y and Z come only together.
            double x = 0, y = 0, z = -1;
            if (!(arity(1, 1) || arity(3, 3)) || !toDouble(w[1], x) ||
                (w.size() == 4 && (!toDouble(w[2], y) || !toDouble(w[3], z))))
                return fail("tilt wants X [Y Z]");
            c.type = ScriptCommand::Type::Tilt;
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
            c.z = static_cast<float>(z);
        } else if (cmd == "key") {
            if (!arity(2, 2) || (w[2] != "down" && w[2] != "up")) return fail("key wants NAME down|up");
            // A misspelt key stops the script at parsing, whereas the names given to click, press
            // and call are stored here unchecked.
            if (engine::keyFromName(w[1]) == engine::Key::Unknown) return fail("unknown key '" + w[1] + "'");
            c.type = ScriptCommand::Type::Key;
            c.words = std::make_unique<ScriptCommand::Words>(ScriptCommand::Words{w[1], {}, {}});
            c.down = w[2] == "down";
        } else if (cmd == "click") {
            if (!arity(1, 1)) return fail("click wants NAME");
            c.type = ScriptCommand::Type::Click;
            c.words = std::make_unique<ScriptCommand::Words>(ScriptCommand::Words{w[1], {}, {}});
        } else if (cmd == "press") {
            if (!arity(2, 2) || (w[2] != "down" && w[2] != "up")) return fail("press wants NAME down|up");
            c.type = ScriptCommand::Type::Press;
            c.words = std::make_unique<ScriptCommand::Words>(ScriptCommand::Words{w[1], {}, {}});
            c.down = w[2] == "down";
        } else if (cmd == "call") {
            if (!arity(2, 3)) return fail("call wants OBJECT HANDLER [ARG]");
            c.type = ScriptCommand::Type::Call;
            // Four words are the command, object, handler and argument; without the last, arg
            // stays empty and hasArg is false.
            c.hasArg = w.size() == 4;
            c.words = std::make_unique<ScriptCommand::Words>(
                ScriptCommand::Words{w[1], w[2], c.hasArg ? w[3] : std::string()});
        } else if (cmd == "ad") {
            if (!arity(1, 1) || (w[1] != "finish" && w[1] != "close")) return fail("ad wants finish|close");
            c.type = w[1] == "finish" ? ScriptCommand::Type::AdFinish : ScriptCommand::Type::AdClose;
        } else if (cmd == "dump") {
            if (!arity(0, 0)) return fail("dump takes no argument");
            c.type = ScriptCommand::Type::Dump;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        // The command owns its words through a unique_ptr, so it can be moved but not copied.
        out.push_back(std::move(c));
    }
    // A script that is empty or holds only comments also succeeds, with out empty.
    return true;
}

}  // namespace app
