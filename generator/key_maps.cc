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

// T holds no line feed: it lies between quotes on one line.
void KeyMaps::write_entry(frame::OutputFile& map, const KeyCode& code,
                          std::string_view t) {
  map.put_block(code.block(), code.view().size());
  map.put(": ");
  map.put(t);
  map.end_line();
}

// Most T strings hold no markup: they are looked at once for both maps and
// then put as they are.
void KeyMaps::write_html_entries(const KeyCode& fkey, const KeyCode& numpad,
                                 std::string_view t) {
  const bool markup = holds_markup(t);
  write_html_entry(fkeys_, fkey, t, markup);
  write_html_entry(numpad_, numpad, t, markup);
}

void KeyMaps::write_html_entry(frame::OutputFile& map, const KeyCode& code,
                               std::string_view t, bool markup) {
  map.put("<BR>");
  map.put_block(code.block(), code.view().size());
  map.put(": ");
  if (markup)
    escape_markup(t, [&map](std::string_view piece) { map.put(piece); });
  else
    map.put(t);
  map.end_line();
}

void KeyMaps::trailer() {
  if (html_) write_to_both("</FONT></MULTICOL></BODY></HTML>\n");
}

}  // namespace tolvane
