#include "line_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace frame {

namespace {
constexpr std::size_t kBlockSize = 1 << 16;
}

// Each block has kPadding bytes to spare past the most it holds.
LineReader::LineReader(std::FILE* in)
    : in_(in), block_(new char[kBlockSize + kPadding]()) {}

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
    block_.reset(new char[Utf16Decoder::max_output(kBlockSize) + kPadding]());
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
  return n != 0 || pos_ != end_;
}

bool LineReader::yield(PaddedText& line, std::size_t size, bool cut) {
  line = PaddedText(std::string_view(line_, size));
  cut_ = cut;
  return true;
}

// The common case: the whole line lies in the block and is handed out
// where it lies, without a copy. The block is the reader's own, so the
// line feed may be put over the carriage return before it.
bool LineReader::next_in_block(PaddedText& line) {
  const std::size_t n =
      std::min(static_cast<std::size_t>(end_ - pos_), kMaxLine + 1);
  char* const lf = static_cast<char*>(std::memchr(pos_, '\n', n));
  if (lf == nullptr) return false;
  std::size_t size = static_cast<std::size_t>(lf - pos_);
  if (size > 0 && lf[-1] == '\r') --size;
  if (size >= kMaxLine) return false;  // it arrives in pieces
  pos_[size++] = '\n';
  line = PaddedText(std::string_view(pos_, size));
  pos_ = lf + 1;
  cut_ = false;
  return true;
}

bool LineReader::next(PaddedText& line) {
  if (pos_ != end_ && next_in_block(line)) return true;
  return next_in_pieces(line);
}

// A line that the block ends in the middle of, or too long to be handed
// out where it lies: its pieces are gathered in line_, up to the limit.
bool LineReader::next_in_pieces(PaddedText& line) {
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
bool LineReader::piece_at_limit(PaddedText& line) {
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
bool LineReader::last_line(PaddedText& line, std::size_t size) {
  if (failed_) return false;
  if (size == 0 && !cut_) return false;
  line_[size++] = '\n';
  return yield(line, size, false);
}

}  // namespace frame
