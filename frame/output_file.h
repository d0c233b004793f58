// An output file that replaces its target only when it is complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace frame {

namespace os {
class HeldFile;
}

// Writes to a temporary file beside the target and puts it in place of the
// target on commit() (commit.h), so that a failed run leaves the target as
// it was. The temporary is readable by its owner alone and has a name of
// its own ("TARGET.XXXXXXXXXXXX.tmp", with the run's token), the run holds
// it as its own until it is in place, and an interruption removes it. The file
// put in place is on disk first and keeps the owner, group and permissions of
// the one it replaces; a target that is a link is replaced behind the link;
// a target that is a device is written directly, as writing to it would.
// Every line feed written is written as a carriage return and a line feed.
// Once a write fails, later writes are dropped and failed() stays true.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();  // an uncommitted temporary is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file for `target`; false when it cannot, or when
  // the target is a folder, a pipe or a file that may not be written.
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

  // Ends a line with CR LF.
  void end_line() { put("\r\n"); }

  // What is written reaches the file in blocks of this size, a few system
  // calls for a large output and a fixed memory whatever its size.
  static constexpr std::size_t kBufferSize = 1 << 18;

  // The most that room() gives.
  static constexpr std::size_t kMaxRoom = 1 << 16;

  // Room for `size` bytes, at most kMaxRoom, at the end of the buffer,
  // flushed first when it lacks them: a caller builds a line there, with
  // the place() steps below, and counts what it wrote with filled(), so
  // that the line costs one check of the room and its copies alone. Text
  // built so holds no line feed, as with put().
  char* room(std::size_t size) {
    if (size <= kBufferSize - used_) return buffer_.get() + used_;
    return make_room();
  }

  // Counts the text built in room() up to `end` as written.
  void filled(const char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.get());
  }

  // Flushes the temporary, makes it durable with the target's attributes
  // and closes it; false when any of that or any write failed. The run
  // still holds it, until commit() has put it in place.
  bool finish();

  // Removes the temporary; the target keeps its earlier content.
  void discard();

  const std::string& target() const { return target_; }
  bool failed() const { return failed_; }

  // Where the earlier target lies while it is set aside, and where it
  // stays when it could not be put back; empty when it is not aside.
  const std::string& set_aside_as() const { return backup_; }

 private:
  friend class Commit;

  bool writable() const { return file_ != nullptr && !failed_; }
  void append(const char* data, std::size_t size);
  char* make_room();
  void flush_buffer();
  bool open_device();
  bool create_temporary();
  // The temporary's path at each stage: "TARGET.TOKEN.tmp" while it is
  // written, "TARGET.TOKEN.new" once it and the run's other outputs are
  // ready to be put in place.
  std::string temporary_path(std::string_view stage) const;

  std::string target_;     // as given, and as messages name it
  std::string file_path_;  // the file replaced: the target, or behind its link
  std::string token_;      // the run's own, in the names of its temporaries
  std::unique_ptr<os::HeldFile> temporary_;  // until in place or removed
  std::string backup_;  // the earlier target, while it is set aside
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
  bool direct_ = false;  // a device, written directly
  bool ready_ = false;   // the temporary is "TARGET.TOKEN.new"
  bool placed_ = false;  // the temporary has replaced the target
};

// The steps of a line built in OutputFile::room(): each copies its text to
// `to` and returns the end of the copy; copy_padded() (padded_text.h) is
// one of them, for a padded text, with kPadding bytes of room past it.
inline char* place(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// Copies the first `size` bytes of `block` by moving all N of them, a
// fixed-size move that needs no call; the room must hold all N.
template <std::size_t N>
char* place_block(char* to, const char (&block)[N], std::size_t size) {
  std::memcpy(to, block, N);
  return to + size;
}

}  // namespace frame
