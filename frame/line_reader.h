// Reads a text file line by line, the same way on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "marked_text.h"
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
//
// Each block of the text is marked as it is read (marked_text.h): its
// line feeds, by which the lines are cut, its double quotes and the bytes
// that the reader's owner chose, so that every line comes with the marks
// of its bytes.
class LineReader {
 public:
  static constexpr std::size_t kMaxLine = 2046;
  static_assert(kMaxLine + 1 <= kMaxPaddedSize);

  // `chosen`: up to kMaxChosen bytes, neither a line feed nor a carriage
  // return, marked in every line, all in one set, besides the line feeds
  // and the quotes.
  explicit LineReader(std::FILE* in, std::string_view chosen = {});

  // Sets `line` to the next line, valid until the next call; false at the
  // end of the input or after a read error.
  bool next(MarkedText& line);
  bool next(PaddedText& line);

  // True when reading stopped because the stream reported an error.
  bool failed() const { return failed_; }

 private:
  bool fill();
  bool read_block();
  void start_text();
  bool read_decoded_block();
  void mark_block();
  bool next_in_block(MarkedText& line);
  bool next_in_pieces(MarkedText& line);
  bool piece_at_limit(MarkedText& line);
  bool last_line(MarkedText& line, std::size_t size);
  bool yield(MarkedText& line, std::size_t size, bool cut);

  // The words of marks of one byte over a line gathered in line_.
  static constexpr std::size_t kLineWords = mark_words(kMaxLine + 2);

  std::FILE* in_;
  std::unique_ptr<char[]> block_;  // the text that lines are cut from
  std::unique_ptr<char[]> raw_;    // the file's bytes, when they are UTF-16
  std::unique_ptr<Utf16Decoder> decoder_;
  char chosen_[kMaxChosen] = {};
  std::size_t chosen_count_ = 0;
  // The marks of the block, kMarkKinds runs of block_words_ words each,
  // and those of line_.
  std::size_t block_words_;
  std::unique_ptr<std::uint64_t[]> block_marks_;
  std::unique_ptr<std::uint64_t[]> line_marks_;
  bool at_start_ = true;
  char* pos_ = nullptr;
  char* end_ = nullptr;
  char line_[kMaxLine + 2 + kPadding] = {};
  bool cut_ = false;  // the last line yielded was a piece without terminator
  bool failed_ = false;
};

}  // namespace frame
