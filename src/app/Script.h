#pragma once
// The headless script language: one command a line; blank lines and lines starting with '#' are
// skipped. The whole script is parsed before anything runs, so a line that does not parse stops
// the run before its first frame.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScriptCommand {
    enum class Type : std::uint8_t {
        Wait,
        Frames,
        Touch,
        Release,
        Tilt,
        Key,
        Click,
        Press,
        Call,
        AdFinish,
        AdClose,
        Dump
    };
    // The names a key, click, press or call command carries. Most commands carry none, and a
    // long script of waits and frames should not pay for three strings a line.
    struct Words {
        std::string name;     // key, widget or object name
        std::string handler;  // call
        std::string arg;      // call
    };

    Type type = Type::Dump;
    bool down = false;
    bool hasArg = false;
    int line = 0;
    int id = 0;
    float x = 0, y = 0, z = -1;
    double seconds = 0;
    long long frames = 0;
    std::unique_ptr<Words> words;

    const std::string& name() const { return words ? words->name : noWord(); }
    const std::string& handler() const { return words ? words->handler : noWord(); }
    const std::string& arg() const { return words ? words->arg : noWord(); }

  private:
    static const std::string& noWord() {
        static const std::string none;
        return none;
    }
};

// The largest script read: far beyond any test's, far below what would strain memory.
inline constexpr std::size_t MAX_SCRIPT_BYTES = 16u << 20;
// The longest single `wait` (seconds of game time) and `frames` (60 a second): a day.
inline constexpr double MAX_WAIT_SECONDS = 24 * 60 * 60;
inline constexpr long long MAX_FRAMES = 24 * 60 * 60 * 60;

// Reads all of in into text; false once it holds more than maxBytes (text is then incomplete).
bool readCapped(std::istream& in, std::size_t maxBytes, std::string& text);

// Parses every line. On failure, error reads "line N: what is wrong" and the result is false.
bool parseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error);
// The same for a stream, read whole with the MAX_SCRIPT_BYTES cap.
bool parseScript(std::istream& in, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace app
