// The quoted pair extraction on any line that the line reader may give,
// with both skip counts and any start position, both ways that production
// takes it: searched in steps of 64 bytes, into the line's padding, and
// counted off the marks of the line's quotes, as the line reader marks
// them, with the line at any offset from the start of the marked text.
// The model is a plain count of the quotes, a byte at a time: a
// successful extraction must give the quoted strings that it finds, a
// garbled one must lack quotes. The padding is all quotes, which a search
// must not count, and the bytes before the line too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frame/marked_text.h"
#include "frame/padded_text.h"
#include "frame/quoted_pair.h"
#include "fuzz_support.h"

using fuzz_support::check;

namespace {

// The positions of the double quotes at or after `start`.
std::vector<std::size_t> quotes_from(std::string_view line, std::size_t start) {
  std::vector<std::size_t> at;
  for (std::size_t i = start; i < line.size(); ++i)
    if (line[i] == '"') at.push_back(i);
  return at;
}

bool inside(std::string_view part, std::string_view line) {
  return part.data() >= line.data() &&
         part.data() + part.size() <= line.data() + line.size();
}

template <typename Line>
void check_extraction(const Line& padded, std::size_t start, int skip) {
  const std::string_view line = padded;
  const auto pair = frame::extract_pair(padded, start, skip);
  const std::vector<std::size_t> q = quotes_from(line, start);
  const std::size_t needed = 4 + 2 * static_cast<std::size_t>(skip);
  check(pair.has_value() == (q.size() >= needed),
        "garbled exactly when the line holds too few quotes");
  if (!pair) return;
  check(inside(pair->t, line) && inside(pair->w, line),
        "T and W lie inside the line");
  check(std::string_view(pair->t).find('"') == std::string_view::npos &&
            std::string_view(pair->w).find('"') == std::string_view::npos,
        "T and W hold no double quote");
  const std::size_t first = 2 * static_cast<std::size_t>(skip);
  const auto t_at = static_cast<std::size_t>(pair->t.data() - line.data());
  const auto w_at = static_cast<std::size_t>(pair->w.data() - line.data());
  check(t_at == q[first] + 1 && t_at + pair->t.size() == q[first + 1],
        "T is the quoted string after the skipped ones");
  check(w_at == q[first + 2] + 1 && w_at + pair->w.size() == q[first + 3],
        "W is the quoted string after T");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the start position and the line's offset in the
  // marked text; the rest is the line, as long as a padded text may be,
  // held with its padding in a buffer of their size, so that any read past
  // the padding is caught.
  const std::size_t line_size = std::min(size - 1, frame::kMaxPaddedSize);
  const std::size_t offset = data[0] % 64;
  std::vector<char> buffer(offset, '"');
  buffer.insert(buffer.end(), data + 1, data + 1 + line_size);
  buffer.resize(offset + line_size + frame::kPadding, '"');
  const frame::PaddedText line(
      std::string_view(buffer.data() + offset, line_size));
  const std::size_t start = data[0] % (line_size + 2);  // past the end too
  // The marks of the buffer's every byte, each kind in words of its own,
  // as the widest vectors and as 16-byte ones find them, against a look
  // at each byte.
  const std::size_t words = frame::mark_words(offset + line_size);
  const std::size_t windows = (offset + line_size + 63) / 64;
  std::vector<std::uint64_t> marks(frame::kMarkKinds * words);
  std::vector<std::uint64_t> narrow(frame::kMarkKinds * words);
  frame::mark_windows(buffer.data(), windows, "=S", 2, marks.data(),
                      marks.data() + words, marks.data() + 2 * words);
  frame::mark_windows(buffer.data(), windows, "=S", 2, narrow.data(),
                      narrow.data() + words, narrow.data() + 2 * words,
                      frame::Vectors::k16Bytes);
  check(marks == narrow, "the widest vectors mark as 16-byte ones do");
  for (std::size_t i = 0; i < windows * 64; ++i) {
    const char c = buffer[i];
    const bool marked[] = {c == '\n', c == '"', c == '=' || c == 'S'};
    for (std::size_t k = 0; k < frame::kMarkKinds; ++k)
      check(((marks[k * words + i / 64] >> i % 64) & 1) == marked[k],
            "each byte is marked as what it is");
  }
  const frame::MarkedText marked(line, marks.data(), words, offset);
  for (int skip = 0; skip <= 1; ++skip) {
    check_extraction(line, start, skip);
    check_extraction(marked, start, skip);
  }
  check(std::string_view(reinterpret_cast<const char*>(data) + 1, line_size) ==
            std::string_view(line),
        "the line is not changed");
  return 0;
}
