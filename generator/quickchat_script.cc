#include "quickchat_script.h"

namespace tolvane {

void QuickchatScript::preamble(std::string_view definition) {
  file_.write("// Generated from ");
  file_.write(definition);
  file_.write(" by ");
  file_.write(kLabel);
  file_.write("\n\n");
}

void QuickchatScript::assignment(const KeyCode& number, std::string_view t,
                                 std::string_view w) {
  // Neither T nor W holds a line feed: each lies between quotes on one line.
  file_.put("$qcT[");
  file_.put_block(number.block(), number.view().size());
  file_.put("]=\"");
  file_.put(t);
  file_.put("\"; $qcW[");
  file_.put_block(number.block(), number.view().size());
  file_.put("]=\"");
  file_.put(w);
  file_.put("\";");
  file_.end_line();
}

void QuickchatScript::assignment(std::int32_t index, std::string_view t,
                                 std::string_view w) {
  // The code lives until the line is written.
  assignment(numpad_code(index), t, w);
}

}  // namespace tolvane
