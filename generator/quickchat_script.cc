#include "quickchat_script.h"

#include "frame/generated_from.h"
#include "label.h"

namespace tolvane {

void QuickchatScript::preamble(std::string_view definition) {
  frame::write_generated_from(file_, definition, kLabel);
  file_.write("\n");
}

void QuickchatScript::assignment(const KeyCode& number, frame::PaddedText t,
                                 frame::PaddedText w) {
  // Neither T nor W holds a line feed: each lies between quotes on one line.
  // The line is built in the output's buffer, in room for all of it, with
  // both codes moved as whole blocks and T and W in fixed-size moves.
  constexpr std::string_view kT = "$qcT[", kOpen = "]=\"", kW = "\"; $qcW[",
                             kEnd = "\";\r\n";
  constexpr std::size_t kBlock = sizeof number.block();
  constexpr std::size_t kFixed =
      kT.size() + 2 * (kBlock + kOpen.size()) + kW.size() + kEnd.size();
  static_assert(kFixed + 2 * frame::kMaxPaddedSize + frame::kPadding <=
                frame::OutputFile::kMaxRoom);
  const std::size_t size = number.view().size();
  char* to = file_.room(kFixed + t.size() + w.size() + frame::kPadding);
  to = frame::place(to, kT);
  to = frame::place_block(to, number.block(), size);
  to = frame::place(to, kOpen);
  to = frame::copy_padded(to, t);
  to = frame::place(to, kW);
  to = frame::place_block(to, number.block(), size);
  to = frame::place(to, kOpen);
  to = frame::copy_padded(to, w);
  to = frame::place(to, kEnd);
  file_.filled(to);
}

}  // namespace tolvane
