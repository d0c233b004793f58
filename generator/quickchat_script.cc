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

void QuickchatScript::assignment(std::int32_t index, std::string_view t,
                                 std::string_view w) {
  // The code must outlive every use of its text.
  const KeyCode code = numpad_code(index);
  const std::string_view number = code.view();
  file_.write("$qcT[");
  file_.write(number);
  file_.write("]=\"");
  file_.write(t);
  file_.write("\"; $qcW[");
  file_.write(number);
  file_.write("]=\"");
  file_.write(w);
  file_.write("\";\n");
}

}  // namespace tolvane
