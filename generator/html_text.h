// Text put into an HTML page so that it shows as written: the bytes that
// HTML reads as markup, '<', '>' and '&', written as entities.
#pragma once

#include <cstddef>
#include <string_view>

namespace tolvane {

inline bool is_markup(char c) { return c == '<' || c == '>' || c == '&'; }

// Whether `text` holds a markup byte. Much quicker than looking at each
// byte, for the many short texts that hold none.
bool holds_markup(std::string_view text);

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

}  // namespace tolvane
