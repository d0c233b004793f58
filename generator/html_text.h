// Text put into an HTML page so that it shows as written: the bytes that
// HTML reads as markup, '<', '>' and '&', written as entities.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/padded_text.h"

namespace tolvane {

inline bool is_markup(char c) { return c == '<' || c == '>' || c == '&'; }

// Whether `text` holds a markup byte. Much quicker than looking at each
// byte, for the many short texts that hold none.
bool holds_markup(std::string_view text);

// The markup bytes of the 64 bytes of padded text from `at`, of `left`
// bytes of text, as bits (padded_text.h).
inline std::uint64_t markup_bits(const char* at, std::size_t left) {
  const std::uint64_t bits = frame::byte_bits(at, '<', '>', '&');
  return left < 64 ? bits & ((std::uint64_t{1} << left) - 1) : bits;
}

// The same for padded text, 64 bytes at a time.
inline bool holds_markup(frame::PaddedText text) {
  std::uint64_t any = 0;
  for (std::size_t at = 0; at < text.size(); at += 64)
    any |= markup_bits(text.data() + at, text.size() - at);
  return any != 0;
}

// "&lt;", "&gt;" or "&amp;" for a markup byte.
inline std::string_view entity(char c) {
  return c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;";
}

// Hands `text` to `out(std::string_view)` piece by piece, each markup byte
// as its entity.
template <typename Out>
void escape_markup(std::string_view text, Out out) {
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!is_markup(text[at])) continue;
    out(text.substr(from, at - from));
    out(entity(text[at]));
    from = at + 1;
  }
  out(text.substr(from));
}

// The same for padded text, 64 bytes at a time: the markup bytes are found
// by their bits, and the runs between them are handed on whole.
template <typename Out>
void escape_markup(frame::PaddedText text, Out out) {
  const std::string_view all = text;
  std::size_t from = 0;
  for (std::size_t at = 0; at < all.size(); at += 64) {
    for (std::uint64_t bits = markup_bits(all.data() + at, all.size() - at);
         bits != 0; bits &= bits - 1) {
      const std::size_t markup =
          at + static_cast<std::size_t>(__builtin_ctzll(bits));
      out(all.substr(from, markup - from));
      out(entity(all[markup]));
      from = markup + 1;
    }
  }
  out(all.substr(from));
}

}  // namespace tolvane
