// An output file that replaces its target only when it is complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace frame {

// Writes to a temporary file beside the target and puts it in place of the
// target on commit(), so that a failed run leaves the target as it was.
// The file put in place keeps the permissions of the one it replaces, and
// a target that is a link is replaced behind the link.
// Every line feed written is written as a carriage return and a line feed.
// Once a write fails, later writes are dropped and failed() stays true.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();  // an uncommitted temporary is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file for `target`; false when it cannot, or when
  // the target is a folder or a file that may not be written.
  bool open(std::string target);

  // Writes text, with CR LF for every line feed.
  void write(std::string_view text);

  // Writes a piece of a line, text that holds no line feed, as it is; the
  // line is ended by end_line(). Cheaper than write() for short pieces.
  void put(std::string_view piece) {
    // Inline, so that the usual piece, short and fitting in the buffer,
    // costs a copy alone. Pieces put while the file is not writable only
    // fill the buffer, which is dropped when it is flushed.
    if (piece.size() <= kBufferSize - used_) {
      std::memcpy(buffer_.get() + used_, piece.data(), piece.size());
      used_ += piece.size();
    } else {
      append(piece.data(), piece.size());
    }
  }

  // Puts the first `size` bytes of `block`, all of whose N bytes may be
  // read: when they fit, all N are moved at once, a fixed-size move that
  // needs no call, and only `size` of them count as written.
  template <std::size_t N>
  void put_block(const char (&block)[N], std::size_t size) {
    if (N <= kBufferSize - used_) {
      std::memcpy(buffer_.get() + used_, block, N);
      used_ += size;
    } else {
      append(block, size);
    }
  }

  // Ends a line with CR LF.
  void end_line() { put("\r\n"); }

  // Flushes and closes the temporary; false when any write failed.
  bool finish();

  // Puts the finished temporary in place of the target; false if it can't.
  bool commit();

  // Removes the temporary; the target keeps its earlier content.
  void discard();

  const std::string& target() const { return target_; }
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;

  bool writable() const { return file_ != nullptr && !failed_; }
  void append(const char* data, std::size_t size);
  void flush_buffer();

  std::string target_;     // as given, and as messages name it
  std::string file_path_;  // the file replaced: the target, or behind its link
  std::string temp_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace frame
