// The two key maps, MapFKeys and MapNumpad: every quickchat's T string under
// its F-key code or numpad code, with the definition file's comment lines
// as headings, in plain text or as a small HTML page. In the HTML page the
// T strings and headings are shown as text: '&', '<' and '>' in them are
// written as entities, so that nothing in a definition file becomes markup.
#pragma once

#include <string_view>

#include "frame/line_buffer.h"
#include "frame/padded_text.h"
#include "key_codes.h"

namespace tolvane {

class KeyMaps {
 public:
  KeyMaps(frame::LineBuffer& fkeys, frame::LineBuffer& numpad, bool html)
      : fkeys_(fkeys), numpad_(numpad), html_(html) {}

  // The generated-from line and the explanation, and in HTML the page's
  // opening.
  void preamble(std::string_view definition);

  // A comment line of the definition file, as read.
  void comment(std::string_view line);

  // "CODE: T" in each map with that map's code.
  void entry(const KeyCode& fkey, const KeyCode& numpad, frame::PaddedText t);

  // The end of the HTML page; nothing in plain text.
  void trailer();

 private:
  enum class Shown { kAsIs, kEscaped };

  Shown shown(std::string_view text) const;
  template <typename Out>
  static void show(std::string_view text, Shown how, Out out);
  void write_to_both(std::string_view text);
  void write_generated_from(std::string_view definition);
  void write_entry(frame::LineBuffer& map, const KeyCode& code,
                   frame::PaddedText t);
  void write_escaped_entry(frame::LineBuffer& map, const KeyCode& code,
                           frame::PaddedText t);

  frame::LineBuffer& fkeys_;
  frame::LineBuffer& numpad_;
  bool html_;
};

}  // namespace tolvane
