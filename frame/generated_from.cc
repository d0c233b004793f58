/*
 * Writes the line piece by piece into the buffer, whose write() turns the closing "\n" into CR LF.
 */
#include "generated_from.h"

#include "line_buffer.h"

namespace frame {

void write_generated_from(LineBuffer& out, std::string_view input,
                          std::string_view label) {
  out.write("// Generated from ");
  out.write(input);
  out.write(" by ");
  out.write(label);
  out.write("\n");
}

}  // namespace frame
