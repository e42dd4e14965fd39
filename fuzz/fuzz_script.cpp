// Any bytes as a script: the parser accepts or names a line, and never crashes or hangs.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<app::ScriptCommand> commands;
    std::string error;
    const bool ok = app::parseScript(in, commands, error);
    if (!ok && error.rfind("line ", 0) != 0) __builtin_trap();  // every error names its line
    if (ok && !error.empty()) __builtin_trap();
    return 0;
}
