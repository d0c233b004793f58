// Reads a text file line by line, the same way on every system.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "padded_text.h"
#include "text_decoding.h"

namespace frame {

// Yields the lines of a stream opened in binary mode. The text is the
// file's bytes as they are, unless the file starts with a byte order mark:
// a UTF-8 mark is dropped, and a file with a UTF-16 mark is read as its
// text in UTF-8, so that every rule here counts UTF-8 bytes. A carriage
// return directly before a line feed is dropped, so every line ends in a
// bare line feed; a lone carriage return is an ordinary byte, as are NUL
// and every other byte. A line longer than kMaxLine bytes (counted after
// that) arrives in pieces of kMaxLine bytes without a terminator, the rest
// with its terminator. A last line that lacks a terminator is given one.
// Every line may be read kPadding bytes past its end (padded_text.h).
class LineReader {
 public:
  static constexpr std::size_t kMaxLine = 2046;
  static_assert(kMaxLine + 1 <= kMaxPaddedSize);

  explicit LineReader(std::FILE* in);

  // Sets `line` to the next line, valid until the next call; false at the
  // end of the input or after a read error.
  bool next(PaddedText& line);

  // True when reading stopped because the stream reported an error.
  bool failed() const { return failed_; }

 private:
  bool fill();
  bool read_block();
  void start_text();
  bool read_decoded_block();
  bool next_in_block(PaddedText& line);
  bool next_in_pieces(PaddedText& line);
  bool piece_at_limit(PaddedText& line);
  bool last_line(PaddedText& line, std::size_t size);
  bool yield(PaddedText& line, std::size_t size, bool cut);

  std::FILE* in_;
  std::unique_ptr<char[]> block_;  // the text that lines are cut from
  std::unique_ptr<char[]> raw_;    // the file's bytes, when they are UTF-16
  std::unique_ptr<Utf16Decoder> decoder_;
  bool at_start_ = true;
  char* pos_ = nullptr;
  char* end_ = nullptr;
  char line_[kMaxLine + 2 + kPadding] = {};
  bool cut_ = false;  // the last line yielded was a piece without terminator
  bool failed_ = false;
};

}  // namespace frame
