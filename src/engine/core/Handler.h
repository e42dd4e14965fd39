#pragma once
// Handlers by name: components publish their public operations under a name so that widgets,
// the Back key and the script runner can call them without knowing the component's type.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The argument of a call by name. Scripts hand over text; widgets and code pass typed values.
struct HandlerArg {
    enum class Kind { None, Int, Float, Bool, String };
    Kind kind = Kind::None;
    long long i = 0;
    double f = 0;
    bool b = false;
    std::string s;

    static HandlerArg none() { return {}; }
    static HandlerArg ofInt(long long v) { return {Kind::Int, v, double(v), v != 0, {}}; }
    static HandlerArg ofFloat(double v) { return {Kind::Float, static_cast<long long>(v), v, v != 0, {}}; }
    static HandlerArg ofBool(bool v) { return {Kind::Bool, v ? 1 : 0, v ? 1.0 : 0.0, v, {}}; }
    static HandlerArg ofText(std::string v) { return {Kind::String, 0, 0, false, std::move(v)}; }
};

// What a handler expects, so that text from a script can be converted and checked up front.
enum class HandlerParam { None, Int, Float, Bool, String };

struct HandlerEntry {
    std::string name;
    HandlerParam param = HandlerParam::None;
    std::function<void(const HandlerArg&)> fn;
};

// Converts an argument to what the handler expects. Returns false (with a reason) when the text
// does not parse or an argument is missing or superfluous.
bool convertHandlerArg(const HandlerArg& in, HandlerParam param, HandlerArg& out, std::string& error);

}  // namespace engine
