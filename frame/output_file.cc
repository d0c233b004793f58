/*
 * Couples a line buffer to the stream of a staged file and gathers the failures of both in the
 * buffer's flag.
 */
#include "output_file.h"

#include <utility>

#include "staged_file.h"

namespace frame {

OutputFile::OutputFile() : staged_(std::make_unique<StagedFile>()) {}

OutputFile::~OutputFile() = default;

bool OutputFile::open(std::string target) {
  std::FILE* stream = staged_->open(std::move(target));
  buffer_.attach(stream);
  if (stream == nullptr) buffer_.fail();
  return stream != nullptr;
}

bool OutputFile::finish() {
  const bool written = buffer_.flush();
  // Detached before the staged file closes the stream, so that the buffer keeps no pointer to a
  // closed one.
  buffer_.attach(nullptr);
  if (!staged_->finish(written)) buffer_.fail();
  return !buffer_.failed();
}

void OutputFile::discard() {
  buffer_.attach(nullptr);
  staged_->discard();
}

const std::string& OutputFile::target() const { return staged_->target(); }

}  // namespace frame
