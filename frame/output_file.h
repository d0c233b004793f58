// An output file that replaces its target only when it is complete: a
// buffer of the lines written (line_buffer.h) on the file that takes the
// target's place, which the commit (commit.h) puts there.
#pragma once

#include <memory>
#include <string>

#include "line_buffer.h"

namespace frame {

class StagedFile;

// Writes to a temporary file beside the target and puts it in place of the
// target on commit() (commit.h), so that a failed run leaves the target as
// it was. Every line feed written is written as a carriage return and a
// line feed.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();  // an uncommitted temporary is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file for `target`; false when it cannot, or when
  // the target is a folder, a pipe or a file that may not be written.
  bool open(std::string target);

  // What the writers write to.
  LineBuffer& buffer() { return buffer_; }
  // Whether a write failed, or the file could not be opened or finished.
  bool failed() const { return buffer_.failed(); }

  // Flushes the temporary, makes it durable with the target's attributes
  // and closes it; false when any of that or any write failed. The run
  // still holds it, until commit() has put it in place.
  bool finish();

  // Removes the temporary; the target keeps its earlier content.
  void discard();

  // As given, and as messages name it.
  const std::string& target() const;
  // The file on disk, for the commit.
  StagedFile& staged() { return *staged_; }
  const StagedFile& staged() const { return *staged_; }

 private:
  LineBuffer buffer_;
  std::unique_ptr<StagedFile> staged_;
};

}  // namespace frame
