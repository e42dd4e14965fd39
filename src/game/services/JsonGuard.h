#pragma once
// Checks on JSON text from outside before it is parsed: a size cap, and a nesting cap so that a
// hostile "[[[[..." cannot exhaust the stack of the code that later walks or prints the document.

#include <cstddef>
#include <string_view>

namespace game {

// True when no array or object in text nests deeper than maxDepth (brackets inside strings do not
// count). Malformed text may pass; the parser rejects it afterwards.
bool jsonNestingWithin(std::string_view text, int maxDepth);

}  // namespace game
