// An output file that replaces its target only when it is complete: the
// lines written (line_buffer.h) to the file that takes the target's place
// (staged_file.h).
#pragma once

#include <string>

#include "line_buffer.h"
#include "staged_file.h"

namespace frame {

// Writes to a temporary file beside the target and puts it in place of the
// target on commit() (commit.h), so that a failed run leaves the target as
// it was. Every line feed written is written as a carriage return and a
// line feed.
class OutputFile : public LineBuffer {
 public:
  OutputFile() = default;
  ~OutputFile() = default;  // an uncommitted temporary is removed

  // Creates the temporary file for `target`; false when it cannot, or when
  // the target is a folder, a pipe or a file that may not be written.
  bool open(std::string target);

  // Flushes the temporary, makes it durable with the target's attributes
  // and closes it; false when any of that or any write failed. The run
  // still holds it, until commit() has put it in place.
  bool finish();

  // Removes the temporary; the target keeps its earlier content.
  void discard();

  const std::string& target() const { return staged_.target(); }
  StagedFile& staged() { return staged_; }
  const StagedFile& staged() const { return staged_; }

 private:
  StagedFile staged_;
};

}  // namespace frame
