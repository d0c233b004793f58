// Text written to a stream in large blocks, with CR LF for every line feed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "padded_text.h"

namespace frame {

// The buffer of one output: what is written reaches the stream in blocks
// of kBufferSize, a few system calls for a large output and a fixed memory
// whatever its size. Once a write fails, later writes are dropped and
// failed() stays true; so they are while no stream is attached.
class LineBuffer {
 public:
  LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Writes go to `stream` from now on; nullptr detaches it. The stream's
  // own buffering is turned off: each flush of this buffer reaches the
  // system whole, not split by the stream's smaller buffer.
  void attach(std::FILE* stream);

  // Writes text, with CR LF for every line feed.
  void write(std::string_view text);

  // Writes a piece of a line, text that holds no line feed, as it is; the
  // line is ended by end_line(). Cheaper than write() for short pieces.
  void put(std::string_view piece) {
    // Inline, so that the usual piece, short and fitting in the buffer,
    // costs a copy alone. Pieces put while nothing may be written only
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

  static constexpr std::size_t kBufferSize = 1 << 18;

  // The most that room() gives.
  static constexpr std::size_t kMaxRoom = 1 << 16;

  // Room for `size` bytes, at most kMaxRoom, at the end of the buffer,
  // flushed first when it lacks them: a LineBuilder (below) builds a line
  // there and counts what it wrote with filled(), so that the line costs
  // one check of the room and its copies alone. Text built so holds no
  // line feed, as with put(), but the CR LF that ends it.
  char* room(std::size_t size) {
    if (size <= kBufferSize - used_) return buffer_.get() + used_;
    return make_room();
  }

  // Counts the text built in room() up to `end` as written.
  void filled(const char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.get());
  }

  // Writes out what the buffer holds and flushes the stream; false when
  // that or any earlier write failed.
  bool flush();

  bool failed() const { return failed_; }

  // Marks the output as failed: nothing more is written.
  void fail() { failed_ = true; }

 private:
  bool writable() const { return stream_ != nullptr && !failed_; }
  void append(const char* data, std::size_t size);
  char* make_room();
  void flush_buffer();

  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// The steps of a line built in LineBuffer::room(): each copies its text to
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

// One line of an output, built in place in its buffer. A line's format
// gives the most bytes that it may take, kMax, at compile time: the
// builder takes room for them and the padding past them when it is made,
// so that every step may move whole blocks and padded texts in fixed-size
// moves, and counts what it built as written when it goes.
template <std::size_t kMax>
class LineBuilder {
 public:
  static_assert(kMax + kPadding <= LineBuffer::kMaxRoom);

  explicit LineBuilder(LineBuffer& out)
      : out_(out), to_(out.room(kMax + kPadding)) {}
  ~LineBuilder() { out_.filled(to_); }
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  void put(std::string_view text) { to_ = place(to_, text); }
  void put(PaddedText text) { to_ = copy_padded(to_, text); }
  // The first `size` bytes of `block`, moved whole.
  template <std::size_t N>
  void put_block(const char (&block)[N], std::size_t size) {
    to_ = place_block(to_, block, size);
  }

 private:
  LineBuffer& out_;
  char* to_;
};

}  // namespace frame
