/*
 * Converts the argument of a call by name to the kind a handler declares, or refuses it with a
 * reason. Missing and superfluous arguments are settled first; after that, typed values are read
 * from the field of the wanted kind, while text has to parse from its first character to its last.
 */
#include "engine/core/Handler.h"

#include <charconv>

namespace engine {

bool convertHandlerArg(const HandlerArg& in, HandlerParam param, HandlerArg& out, std::string& error) {
    if (param == HandlerParam::None) {
        if (in.kind != HandlerArg::Kind::None) {
            error = "handler takes no argument";
            return false;
        }
        out = HandlerArg::none();
        return true;
    }
    if (in.kind == HandlerArg::Kind::None) {
        error = "handler needs an argument";
        return false;
    }
    // The number makers fill i, f and b together, so picking the wanted field is the whole
    // conversion: ofFloat(2.7) already holds i = 2 and b = true.
    if (in.kind != HandlerArg::Kind::String) {
        // Typed values convert freely between number kinds.
        switch (param) {
            case HandlerParam::Int:
                out = HandlerArg::ofInt(in.i);
                return true;
            case HandlerParam::Float:
                out = HandlerArg::ofFloat(in.f);
                return true;
            case HandlerParam::Bool:
                out = HandlerArg::ofBool(in.b);
                return true;
            case HandlerParam::String:
                out = HandlerArg::ofText(in.s);
                return true;
            case HandlerParam::None:
                break;
        }
        return false;
    }
    const std::string& s = in.s;
    switch (param) {
        case HandlerParam::Int: {
            long long v = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            // Parsing stops without an error at the first character that does not fit, so "12abc"
            // yields 12 and only the end test refuses it. Empty text and numbers beyond long long
            // are refused through ec.
            if (ec != std::errc() || end != s.data() + s.size()) {
                error = "'" + s + "' is not an integer";
                return false;
            }
            out = HandlerArg::ofInt(v);
            return true;
        }
        case HandlerParam::Float: {
            double v = 0;
            // from_chars ignores the locale: "0.5" and "1e3" parse everywhere, and "0,5" stops at
            // the comma and is refused.
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec != std::errc() || end != s.data() + s.size()) {
                error = "'" + s + "' is not a number";
                return false;
            }
            out = HandlerArg::ofFloat(v);
            return true;
        }
        // The match is exact and case-sensitive, so "True" is refused.
        case HandlerParam::Bool:
            if (s == "true" || s == "1") {
                out = HandlerArg::ofBool(true);
                return true;
            }
            if (s == "false" || s == "0") {
                out = HandlerArg::ofBool(false);
                return true;
            }
            error = "'" + s + "' is not true or false";
            return false;
        case HandlerParam::String:
            out = in;
            return true;
        // None was answered at the top; the case is here so that the switch names each enumerator.
        case HandlerParam::None:
            break;
    }
    return false;
}

}  // namespace engine
