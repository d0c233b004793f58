#include "key_maps.h"

#include "quickchat_script.h"

namespace tolvane {

namespace {

constexpr std::string_view kFKeysExplanation =
    "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\n\n";
constexpr std::string_view kNumpadExplanation =
    "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\n\n";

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
  if (html_) both("<MULTICOL COLS=5>\n<FONT SIZE=-2>\n");
}

void KeyMaps::comment(std::string_view line) {
  if (html_) both("<BR>");
  both(line);
}

void KeyMaps::entry(const KeyCode& fkey, const KeyCode& numpad,
                    std::string_view t) {
  line(fkeys_, fkey, t);
  line(numpad_, numpad, t);
}

// T holds no line feed: it lies between quotes on one line.
void KeyMaps::line(frame::OutputFile& map, const KeyCode& code,
                   std::string_view t) {
  if (html_) map.put("<BR>");
  map.put_block(code.block(), code.view().size());
  map.put(": ");
  map.put(t);
  map.end_line();
}

void KeyMaps::trailer() {
  if (html_) both("</FONT></MULTICOL></BODY></HTML>\n");
}

}  // namespace tolvane
