#include "quickchat_script.h"

#include "frame/generated_from.h"
#include "label.h"

namespace tolvane {

void QuickchatScript::preamble(std::string_view definition) {
  frame::write_generated_from(out_, definition, kLabel);
  out_.write("\n");
}

void QuickchatScript::assignment(const KeyCode& number, frame::PaddedText t,
                                 frame::PaddedText w) {
  // Neither T nor W holds a line feed: each lies between quotes on one line.
  // Both codes are moved as whole blocks, T and W in fixed-size moves.
  constexpr std::string_view kT = "$qcT[", kOpen = "]=\"", kW = "\"; $qcW[",
                             kEnd = "\";\r\n";
  constexpr std::size_t kBlock = sizeof number.block();
  constexpr std::size_t kMax = kT.size() + 2 * (kBlock + kOpen.size()) +
                               kW.size() + kEnd.size() +
                               2 * frame::kMaxPaddedSize;
  const std::size_t size = number.view().size();
  frame::LineBuilder<kMax> line(out_);
  line.put(kT);
  line.put_block(number.block(), size);
  line.put(kOpen);
  line.put(t);
  line.put(kW);
  line.put_block(number.block(), size);
  line.put(kOpen);
  line.put(w);
  line.put(kEnd);
}

}  // namespace tolvane
