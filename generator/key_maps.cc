#include "key_maps.h"

#include "html_text.h"
#include "quickchat_script.h"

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

void KeyMaps::both(std::string_view text) {
  fkeys_.write(text);
  numpad_.write(text);
}

void KeyMaps::preamble(std::string_view definition) {
  if (html_) both("<HTML><BODY>\n");
  both("// Generated from ");
  both(definition);
  both(" by ");
  both(kLabel);
  both("\n");
  if (html_) both("<BR>");
  fkeys_.write(kFKeysExplanation);
  numpad_.write(kNumpadExplanation);
  if (html_) both(kColumns);
}

void KeyMaps::comment(std::string_view line) {
  if (!html_) {
    both(line);
    return;
  }
  both("<BR>");
  if (!holds_markup(line)) {
    both(line);
    return;
  }
  escape_markup(line, [this](std::string_view piece) { both(piece); });
}

void KeyMaps::entry(const KeyCode& fkey, const KeyCode& numpad,
                    std::string_view t) {
  if (html_) {
    html_entry(fkey, numpad, t);
    return;
  }
  line(fkeys_, fkey, t);
  line(numpad_, numpad, t);
}

// T holds no line feed: it lies between quotes on one line.
void KeyMaps::line(frame::OutputFile& map, const KeyCode& code,
                   std::string_view t) {
  map.put_block(code.block(), code.view().size());
  map.put(": ");
  map.put(t);
  map.end_line();
}

// Most T strings hold no markup: they are looked at once for both maps and
// then put as they are.
void KeyMaps::html_entry(const KeyCode& fkey, const KeyCode& numpad,
                         std::string_view t) {
  const bool markup = holds_markup(t);
  html_line(fkeys_, fkey, t, markup);
  html_line(numpad_, numpad, t, markup);
}

void KeyMaps::html_line(frame::OutputFile& map, const KeyCode& code,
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
  if (html_) both("</FONT></MULTICOL></BODY></HTML>\n");
}

}  // namespace tolvane
