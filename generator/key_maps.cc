#include "key_maps.h"

#include <string>

#include "frame/generated_from.h"
#include "html_text.h"
#include "label.h"

namespace tolvane {

namespace {

constexpr std::string_view kFKeysExplanation =
    "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\n\n";
constexpr std::string_view kNumpadExplanation =
    "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\n\n";

// COLS is for browsers that know the element; the style gives current
// browsers, which do not, the same five columns, and breaks a word too long
// for its column rather than letting it run over the next one.
constexpr std::string_view kColumns =
    "<MULTICOL COLS=5 STYLE=\"display:block;columns:5;"
    "overflow-wrap:break-word\">\n<FONT SIZE=-2>\n";

// The pieces of an entry's line.
constexpr std::string_view kBreak = "<BR>", kColon = ": ", kLineEnd = "\r\n";

}  // namespace

void KeyMaps::write_to_both(std::string_view text) {
  fkeys_.write(text);
  numpad_.write(text);
}

void KeyMaps::preamble(std::string_view definition) {
  if (html_) write_to_both("<HTML><BODY>\n");
  write_generated_from(definition);
  if (html_) write_to_both("<BR>");
  fkeys_.write(kFKeysExplanation);
  numpad_.write(kNumpadExplanation);
  if (html_) write_to_both(kColumns);
}

// The name of the definition file is shown as written, like every text
// of the page.
void KeyMaps::write_generated_from(std::string_view definition) {
  std::string shown;
  if (html_)
    escape_markup(definition,
                  [&shown](std::string_view piece) { shown.append(piece); });
  else
    shown = definition;
  frame::write_generated_from(fkeys_, shown, kLabel);
  frame::write_generated_from(numpad_, shown, kLabel);
}

void KeyMaps::comment(std::string_view line) {
  if (!html_) {
    write_to_both(line);
    return;
  }
  write_to_both("<BR>");
  if (!holds_markup(line)) {
    write_to_both(line);
    return;
  }
  escape_markup(line, [this](std::string_view piece) { write_to_both(piece); });
}

void KeyMaps::entry(const KeyCode& fkey, const KeyCode& numpad,
                    std::string_view t) {
  if (html_) {
    write_html_entries(fkey, numpad, t);
    return;
  }
  write_entry(fkeys_, fkey, t);
  write_entry(numpad_, numpad, t);
}

// T holds no line feed: it lies between quotes on one line. The line is
// built in the map's buffer, in room for all of it with the code moved as
// a whole block; only a T too long for the buffer goes piece by piece.
void KeyMaps::write_entry(frame::OutputFile& map, const KeyCode& code,
                          std::string_view t) {
  const std::size_t most =
      sizeof code.block() + kColon.size() + t.size() + kLineEnd.size();
  if (most > frame::OutputFile::kMaxRoom) {
    map.put(code.view());
    map.put(kColon);
    map.put(t);
    map.end_line();
    return;
  }
  char* to = map.room(most);
  to = frame::place_block(to, code.block(), code.view().size());
  to = frame::place(to, kColon);
  to = frame::place(to, t);
  to = frame::place(to, kLineEnd);
  map.filled(to);
}

// Most T strings hold no markup: they are looked at once for both maps and
// then put as they are.
void KeyMaps::write_html_entries(const KeyCode& fkey, const KeyCode& numpad,
                                 std::string_view t) {
  const bool markup = holds_markup(t);
  write_html_entry(fkeys_, fkey, t, markup);
  write_html_entry(numpad_, numpad, t, markup);
}

// Built in place as write_entry() does, in room for every byte of T as
// the longest entity where it holds markup.
void KeyMaps::write_html_entry(frame::OutputFile& map, const KeyCode& code,
                               std::string_view t, bool markup) {
  const std::size_t most = kBreak.size() + sizeof code.block() + kColon.size() +
                           t.size() * (markup ? 5 : 1) + kLineEnd.size();
  if (most > frame::OutputFile::kMaxRoom) {
    map.put(kBreak);
    map.put(code.view());
    map.put(kColon);
    escape_markup(t, [&map](std::string_view piece) { map.put(piece); });
    map.end_line();
    return;
  }
  char* to = map.room(most);
  to = frame::place(to, kBreak);
  to = frame::place_block(to, code.block(), code.view().size());
  to = frame::place(to, kColon);
  if (markup)
    escape_markup(
        t, [&to](std::string_view piece) { to = frame::place(to, piece); });
  else
    to = frame::place(to, t);
  to = frame::place(to, kLineEnd);
  map.filled(to);
}

void KeyMaps::trailer() {
  if (html_) write_to_both("</FONT></MULTICOL></BODY></HTML>\n");
}

}  // namespace tolvane
