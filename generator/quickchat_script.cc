#include "quickchat_script.h"

#include "frame/generated_from.h"
#include "label.h"

namespace tolvane {

void QuickchatScript::preamble(std::string_view definition) {
  frame::write_generated_from(file_, definition, kLabel);
  file_.write("\n");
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

}  // namespace tolvane
