#pragma once
// The JSON text of everything the game writes: dumps, summaries, the saved-data listing, analytics
// lines, cached configuration. Saved, remote and command-line texts can hold bytes that are not
// UTF-8 (a hand-edited language, a file name); nlohmann's writer throws on those by default, which
// ends the process where nobody catches it. Here every invalid byte becomes U+FFFD instead.
// Callers include <nlohmann/json.hpp> (either json or ordered_json).

#include <string>

namespace engine {

template <class Json>
std::string jsonText(const Json& value, int indent = -1) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
