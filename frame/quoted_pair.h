// The two quoted strings of a quickchat, T and W, cut out of a line.
#pragma once

#include <cstddef>
#include <optional>

#include "marked_text.h"
#include "padded_text.h"

namespace frame {

// T and W lie inside the line, so they are padded as the line is.
struct QuotedPair {
  PaddedText t;
  PaddedText w;
};

// Finds T and W in `line` from `start` on: after skipping `skip` quoted
// strings, the next two. A quoted string runs from one double quote to the
// next; there is no escape, so neither string can hold a double quote.
// Nothing outside the quotes is looked at. Returns nothing (a garbled
// line) when the line holds too few quotes. The line is not changed, so a
// garbled line can be reported as it was read.
//
// A line of the LineReader comes with its quotes marked, and they are
// counted off the marks; any other padded text is searched in steps of a
// fixed size, into its padding. Both give the same for the same text.
std::optional<QuotedPair> extract_pair(const MarkedText& line,
                                       std::size_t start, int skip);
std::optional<QuotedPair> extract_pair(PaddedText line, std::size_t start,
                                       int skip);

}  // namespace frame
