// An input file that closes itself.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace frame {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading; empty when it cannot be opened. The stream is
// unbuffered: its reader reads whole blocks of its own, which then reach
// the system as they are instead of in pieces through a second buffer.
InputFile open_input(const std::string& path);

}  // namespace frame
