#include "quickchat_script.h"

#include "key_codes.h"

namespace tolvane {

void QuickchatScript::preamble(std::string_view definition) {
  file_.write("// Generated from ");
  file_.write(definition);
  file_.write(" by ");
  file_.write(kLabel);
  file_.write("\n\n");
}

void QuickchatScript::assignment(std::string_view number, std::string_view t,
                                 std::string_view w) {
  // Neither T nor W holds a line feed: each lies between quotes on one line.
  file_.put("$qcT[");
  file_.put(number);
  file_.put("]=\"");
  file_.put(t);
  file_.put("\"; $qcW[");
  file_.put(number);
  file_.put("]=\"");
  file_.put(w);
  file_.put("\";");
  file_.end_line();
}

void QuickchatScript::assignment(std::int32_t index, std::string_view t,
                                 std::string_view w) {
  // The code lives until the line is written.
  const KeyCode number = numpad_code(index);
  assignment(number.view(), t, w);
}

}  // namespace tolvane
