#include "output_file.h"

#include <utility>

namespace frame {

bool OutputFile::open(std::string target) {
  std::FILE* stream = staged_.open(std::move(target));
  attach(stream);
  if (stream == nullptr) fail();
  return stream != nullptr;
}

bool OutputFile::finish() {
  const bool written = flush();
  attach(nullptr);
  if (!staged_.finish(written)) fail();
  return !failed();
}

void OutputFile::discard() {
  attach(nullptr);
  staged_.discard();
}

}  // namespace frame
