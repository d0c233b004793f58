// The first line of every output: what it was made from, and by what.
#pragma once

#include <string_view>

namespace frame {

class LineBuffer;

// "// Generated from INPUT by LABEL" and its line end.
void write_generated_from(LineBuffer& out, std::string_view input,
                          std::string_view label);

}  // namespace frame
