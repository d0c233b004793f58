// An input file that closes itself.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform.h"

namespace frame {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading; empty when it cannot be opened.
inline InputFile open_input(const std::string& path) {
  return InputFile(open_for_reading(path));
}

}  // namespace frame
