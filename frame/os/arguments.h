// What a program takes from the system that starts it: its command line,
// as UTF-8 texts, and a console that shows UTF-8 text as such.
#pragma once

#include <string>
#include <vector>

namespace frame {

// The arguments, the invocation path first. On POSIX they are the bytes
// of argv as they are; on Windows they come from the wide-character
// command line, split by the C runtime's own rules as argv is, and are
// converted to UTF-8, so that any name reaches the program whole.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes std::cout and std::cerr show the UTF-8 text that the programs
// write legibly where they are a Windows console, whatever its code page;
// redirected to a file or a pipe they get the bytes as written. Nothing on
// POSIX, whose terminals take the bytes as they are.
void show_utf8_on_console();

}  // namespace frame
