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

// The break as a block of fixed size, moved whole and counted as long as
// an entry's line starts with: the break in HTML, nothing in plain text.
constexpr char kBreakBlock[] = {'<', 'B', 'R', '>'};
static_assert(sizeof kBreakBlock == kBreak.size());

// The most bytes that a byte of an escaped text becomes.
constexpr std::size_t kLongestEntity = std::string_view("&amp;").size();

}  // namespace

void KeyMaps::write_to_both(std::string_view text) {
  fkeys_.write(text);
  numpad_.write(text);
}

// The one place that decides how a text is shown: in HTML a text that
// holds markup is escaped, anything else goes as it is.
KeyMaps::Shown KeyMaps::shown(std::string_view text) const {
  return html_ && holds_markup(text) ? Shown::kEscaped : Shown::kAsIs;
}

// Hands `text` to `out(std::string_view)` as `how` shows it.
template <typename Out>
void KeyMaps::show(std::string_view text, Shown how, Out out) {
  if (how == Shown::kEscaped)
    escape_markup(text, out);
  else
    out(text);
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
  std::string text;
  show(definition, shown(definition),
       [&text](std::string_view piece) { text.append(piece); });
  frame::write_generated_from(fkeys_, text, kLabel);
  frame::write_generated_from(numpad_, text, kLabel);
}

void KeyMaps::comment(std::string_view line) {
  if (html_) write_to_both(kBreak);
  show(line, shown(line),
       [this](std::string_view piece) { write_to_both(piece); });
}

// "<BR>" in HTML, then "CODE: T". T holds no line feed: it lies between
// quotes on one line. The break and the code are moved as whole blocks, T
// in fixed-size moves. In line, since every entry writes two: the calls
// cost more than the lines' own copies.
[[gnu::always_inline]] inline void KeyMaps::write_entry(frame::LineBuffer& map,
                                                        const KeyCode& code,
                                                        frame::PaddedText t) {
  constexpr std::size_t kMax = sizeof kBreakBlock + sizeof code.block() +
                               kColon.size() + frame::kMaxPaddedSize +
                               kLineEnd.size();
  frame::LineBuilder<kMax> line(map);
  line.put_block(kBreakBlock, html_ ? kBreak.size() : 0);
  line.put_block(code.block(), code.view().size());
  line.put(kColon);
  line.put(t);
  line.put(kLineEnd);
}

// T is looked at once for both maps, 64 bytes at a time: most hold no
// markup.
void KeyMaps::entry(const KeyCode& fkey, const KeyCode& numpad,
                    frame::PaddedText t) {
  if (html_ && holds_markup(t)) {
    write_escaped_entry(fkeys_, fkey, t);
    write_escaped_entry(numpad_, numpad, t);
  } else {
    write_entry(fkeys_, fkey, t);
    write_entry(numpad_, numpad, t);
  }
}

// The same in HTML with T escaped, in room for every byte of T as the
// longest entity.
void KeyMaps::write_escaped_entry(frame::LineBuffer& map, const KeyCode& code,
                                  frame::PaddedText t) {
  constexpr std::size_t kMax =
      kBreak.size() + sizeof code.block() + kColon.size() +
      frame::kMaxPaddedSize * kLongestEntity + kLineEnd.size();
  frame::LineBuilder<kMax> line(map);
  line.put(kBreak);
  line.put_block(code.block(), code.view().size());
  line.put(kColon);
  escape_markup(t, [&line](std::string_view piece) { line.put(piece); });
  line.put(kLineEnd);
}

void KeyMaps::trailer() {
  if (html_) write_to_both("</FONT></MULTICOL></BODY></HTML>\n");
}

}  // namespace tolvane
