/*
 * Copies argv into owned strings; console streams stay untouched.
 */
#include "arguments.h"

namespace frame {

// The first argc entries must be non-null.
std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void show_utf8_on_console() {}

}  // namespace frame
