// The quoted pair extraction on any line, with both skip counts and any
// start position. A successful extraction must give the quoted strings
// that a plain count of the quotes finds; a garbled one must lack quotes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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

void check_extraction(std::string_view line, std::size_t start, int skip) {
  const auto pair = frame::extract_pair(line, start, skip);
  const std::vector<std::size_t> q = quotes_from(line, start);
  const std::size_t needed = 4 + 2 * static_cast<std::size_t>(skip);
  check(pair.has_value() == (q.size() >= needed),
        "garbled exactly when the line holds too few quotes");
  if (!pair) return;
  check(inside(pair->t, line) && inside(pair->w, line),
        "T and W lie inside the line");
  check(pair->t.find('"') == std::string_view::npos &&
            pair->w.find('"') == std::string_view::npos,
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
  // The first byte picks the start position; the rest is the line, held in
  // a buffer of its own size so that any read past it is caught.
  const std::size_t line_size = size - 1;
  std::vector<char> buffer(data + 1, data + size);
  const std::string_view line(buffer.data(), line_size);
  const std::size_t start = data[0] % (line_size + 2);  // past the end too
  for (int skip = 0; skip <= 1; ++skip) check_extraction(line, start, skip);
  check(std::string_view(reinterpret_cast<const char*>(data) + 1, line_size) ==
            line,
        "the line is not changed");
  return 0;
}
