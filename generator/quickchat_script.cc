#include "quickchat_script.h"

#include "frame/generated_from.h"
#include "label.h"

namespace tolvane {

void QuickchatScript::preamble(std::string_view definition) {
  frame::write_generated_from(file_, definition, kLabel);
  file_.write("\n");
}

void QuickchatScript::assignment(const KeyCode& number, std::string_view t,
                                 std::string_view w, bool padded) {
  // Neither T nor W holds a line feed: each lies between quotes on one line.
  // The line is built in the output's buffer, in room for all of it with
  // both codes moved as whole blocks, and T and W too when they may be.
  constexpr std::string_view kT = "$qcT[", kOpen = "]=\"", kW = "\"; $qcW[",
                             kEnd = "\";\r\n";
  constexpr std::size_t kBlock = sizeof number.block();
  const std::size_t most = kT.size() + 2 * (kBlock + kOpen.size()) + kW.size() +
                           kEnd.size() + t.size() + w.size();
  if (most + frame::kPadding > frame::OutputFile::kMaxRoom) {
    assignment_in_pieces(number, t, w);
    return;
  }
  const std::size_t size = number.view().size();
  char* to = file_.room(most + frame::kPadding);
  to = frame::place(to, kT);
  to = frame::place_block(to, number.block(), size);
  to = frame::place(to, kOpen);
  to = frame::place_text(to, t, padded);
  to = frame::place(to, kW);
  to = frame::place_block(to, number.block(), size);
  to = frame::place(to, kOpen);
  to = frame::place_text(to, w, padded);
  to = frame::place(to, kEnd);
  file_.filled(to);
}

// The same line for T and W too long for the buffer, piece by piece.
void QuickchatScript::assignment_in_pieces(const KeyCode& number,
                                           std::string_view t,
                                           std::string_view w) {
  file_.put("$qcT[");
  file_.put(number.view());
  file_.put("]=\"");
  file_.put(t);
  file_.put("\"; $qcW[");
  file_.put(number.view());
  file_.put("]=\"");
  file_.put(w);
  file_.put("\";");
  file_.end_line();
}

}  // namespace tolvane
