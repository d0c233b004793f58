#include "line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

namespace frame {

namespace {
constexpr std::size_t kBlockSize = 1 << 16;
// The most text that a block holds: decoded UTF-16 may outgrow its bytes.
constexpr std::size_t kMaxText = Utf16Decoder::max_output(kBlockSize);

// The windows of 64 bytes that `size` bytes take.
constexpr std::size_t windows(std::size_t size) { return (size + 63) / 64; }
}  // namespace

// Each block has kPadding bytes to spare past the most it holds.
LineReader::LineReader(std::FILE* in, std::string_view chosen)
    : in_(in),
      block_(new char[kBlockSize + kPadding]()),
      block_words_(mark_words(kMaxText)),
      block_marks_(new std::uint64_t[kMarkKinds * block_words_]()),
      line_marks_(new std::uint64_t[kMarkKinds * kLineWords]()) {
  for (; chosen_count_ < chosen.size() && chosen_count_ < kMaxChosen;
       ++chosen_count_)
    chosen_[chosen_count_] = chosen[chosen_count_];
}

// Makes text available at pos_, reading on past blocks that hold none: a
// first block of the byte order mark alone, UTF-16 bytes that wait for the
// rest of their character. False at the end of the input or after a read
// error; pos_ == end_ then.
bool LineReader::fill() {
  do {
    if (!read_block()) return false;
  } while (pos_ == end_);
  return true;
}

bool LineReader::read_block() {
  if (decoder_ != nullptr) return read_decoded_block();
  const std::size_t n = std::fread(block_.get(), 1, kBlockSize, in_);
  if (n == 0) {
    failed_ = std::ferror(in_) != 0;
    return false;
  }
  pos_ = block_.get();
  end_ = pos_ + n;
  if (at_start_) start_text();
  mark_block();
  return true;
}

// The first block, which holds the file's first three bytes unless the
// file is shorter: a byte order mark there decides how the file is read.
// Without one the blocks are the text, and nothing more is done for them.
void LineReader::start_text() {
  at_start_ = false;
  const ByteOrderMark mark = byte_order_mark(
      std::string_view(pos_, static_cast<std::size_t>(end_ - pos_)));
  pos_ += mark.size;
  if (mark.form == TextForm::kUtf16Le || mark.form == TextForm::kUtf16Be) {
    // From here on the file's blocks are read into a buffer of their own
    // and decoded into the text block, which a UTF-8 text may outgrow.
    decoder_ = std::make_unique<Utf16Decoder>(mark.form == TextForm::kUtf16Be);
    raw_ = std::move(block_);
    block_.reset(new char[kMaxText + kPadding]());
    end_ = decoder_->decode(pos_, static_cast<std::size_t>(end_ - pos_),
                            block_.get());
    pos_ = block_.get();
  }
}

// A block of UTF-16 bytes decoded; at the end of the input, what the
// decoder still holds. False when there is nothing more, or on an error.
bool LineReader::read_decoded_block() {
  const std::size_t n = std::fread(raw_.get(), 1, kBlockSize, in_);
  if (n == 0 && std::ferror(in_) != 0) {
    failed_ = true;
    return false;
  }
  pos_ = block_.get();
  end_ =
      n != 0 ? decoder_->decode(raw_.get(), n, pos_) : decoder_->finish(pos_);
  mark_block();
  return n != 0 || pos_ != end_;
}

// The whole block marked in one pass, from its start (the marks of a byte
// are found by its offset in the block). No line feed is marked past the
// text, so that a search of the marks stops at its end.
void LineReader::mark_block() {
  const auto size = static_cast<std::size_t>(end_ - block_.get());
  std::uint64_t* const marks = block_marks_.get();
  mark_windows(block_.get(), windows(size), chosen_, chosen_count_, marks,
               marks + block_words_, marks + 2 * block_words_);
  if (size % 64 != 0) marks[size / 64] &= (std::uint64_t{1} << (size % 64)) - 1;
}

// A line gathered in line_, marked there.
bool LineReader::yield(MarkedText& line, std::size_t size, bool cut) {
  std::uint64_t* const marks = line_marks_.get();
  mark_windows(line_, windows(size), chosen_, chosen_count_, marks,
               marks + kLineWords, marks + 2 * kLineWords);
  line = MarkedText(PaddedText(std::string_view(line_, size)),
                    line_marks_.get(), kLineWords, 0);
  cut_ = cut;
  return true;
}

// The common case: the whole line lies in the block and is handed out
// where it lies, without a copy, with the block's marks. Its line feed is
// the first marked from its start on. The block is the reader's own, so
// the line feed may be put over the carriage return before it.
[[gnu::always_inline]] inline bool LineReader::next_in_block(MarkedText& line) {
  const auto at = static_cast<std::size_t>(pos_ - block_.get());
  const std::size_t n =
      std::min(static_cast<std::size_t>(end_ - pos_), kMaxLine + 1);
  const ByteMarks feeds(block_marks_.get(), at);
  // Most lines end within 128 bytes: their line feed is the lowest mark.
  std::size_t size = lowest(feeds.from128(0) & bits_below(n));
  if (size == 128) {
    size = n;
    for (std::size_t from = 128; from < n && size == n; from += 64) {
      const std::uint64_t bits = feeds.from(from);
      if (bits != 0) size = from + lowest_set(bits);
    }
  }
  if (size >= n) return false;
  char* const lf = pos_ + size;
  if (size > 0 && lf[-1] == '\r') --size;
  if (size >= kMaxLine) return false;  // it arrives in pieces
  pos_[size++] = '\n';
  line = MarkedText(PaddedText(std::string_view(pos_, size)),
                    block_marks_.get(), block_words_, at);
  pos_ = lf + 1;
  cut_ = false;
  return true;
}

bool LineReader::next(MarkedText& line) {
  if (pos_ != end_ && next_in_block(line)) return true;
  return next_in_pieces(line);
}

bool LineReader::next(PaddedText& line) {
  MarkedText marked;
  if (!next(marked)) return false;
  line = marked;
  return true;
}

// A line that the block ends in the middle of, or too long to be handed
// out where it lies: its pieces are gathered in line_, up to the limit.
bool LineReader::next_in_pieces(MarkedText& line) {
  std::size_t size = 0;
  for (;;) {
    if (pos_ == end_ && !fill()) return last_line(line, size);
    const std::size_t n =
        std::min(static_cast<std::size_t>(end_ - pos_), kMaxLine - size);
    const char* lf = static_cast<const char*>(std::memchr(pos_, '\n', n));
    const std::size_t take =
        lf != nullptr ? static_cast<std::size_t>(lf - pos_) : n;
    std::memcpy(line_ + size, pos_, take);
    size += take;
    pos_ += take;
    if (lf != nullptr) {
      ++pos_;
      // The bytes are contiguous in the stream, so a carriage return at the
      // end of the line stood directly before this line feed.
      if (size > 0 && line_[size - 1] == '\r') --size;
      line_[size++] = '\n';
      return yield(line, size, false);
    }
    if (size == kMaxLine) return piece_at_limit(line);
  }
}

// A line that reached the limit. A carriage return and line feed that
// straddle it become one line feed, which still fits; else the line so
// far is a piece without terminator.
bool LineReader::piece_at_limit(MarkedText& line) {
  if (line_[kMaxLine - 1] == '\r') {
    if (pos_ == end_) fill();
    if (pos_ != end_ && *pos_ == '\n') {
      ++pos_;
      line_[kMaxLine - 1] = '\n';
      return yield(line, kMaxLine, false);
    }
  }
  if (failed_) return false;
  return yield(line, kMaxLine, true);
}

// The input ended with `size` bytes of a line gathered. A last line that
// lacks its terminator is given one; after a piece cut at the limit that
// line is the terminator alone.
bool LineReader::last_line(MarkedText& line, std::size_t size) {
  if (failed_) return false;
  if (size == 0 && !cut_) return false;
  line_[size++] = '\n';
  return yield(line, size, false);
}

}  // namespace frame
