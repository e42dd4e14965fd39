#pragma once
// The headless script language: one command a line; blank lines and lines starting with '#' are
// skipped. The whole script is parsed before anything runs, so a line that does not parse stops
// the run before its first frame.

#include <istream>
#include <string>
#include <vector>

namespace app {

struct ScriptCommand {
    enum class Type { Wait, Frames, Touch, Release, Tilt, Key, Click, Press, Call, AdFinish, AdClose, Dump };
    Type type = Type::Dump;
    int line = 0;
    double seconds = 0;
    long long frames = 0;
    int id = 0;
    float x = 0, y = 0, z = -1;
    bool down = false;
    std::string name;     // key, widget or object name
    std::string handler;  // call
    std::string arg;      // call
    bool hasArg = false;
};

// Parses every line. On failure, error reads "line N: what is wrong" and the result is false.
bool parseScript(std::istream& in, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace app
