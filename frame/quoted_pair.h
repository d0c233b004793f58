// The two quoted strings of a quickchat, T and W, cut out of a line.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace frame {

struct QuotedPair {
  std::string_view t;
  std::string_view w;
};

// Finds T and W in `line` from `start` on: after skipping `skip` quoted
// strings, the next two. A quoted string runs from one double quote to the
// next; there is no escape, so neither string can hold a double quote.
// Nothing outside the quotes is looked at. Returns nothing (a garbled
// line) when the line holds too few quotes. The line is not changed, so a
// garbled line can be reported as it was read. `padded`: the line may be
// read kPadding bytes past its end (padded_text.h), as a LineReader's
// lines may, and is searched in steps of a fixed size.
std::optional<QuotedPair> extract_pair(std::string_view line, std::size_t start,
                                       int skip, bool padded = false);

}  // namespace frame
