// The quickchat script: a generated-from line, the header configuration
// and one $qcT/$qcW assignment per quickchat.
#pragma once

#include <string_view>

#include "frame/line_buffer.h"
#include "frame/padded_text.h"
#include "key_codes.h"

namespace tolvane {

class QuickchatScript {
 public:
  explicit QuickchatScript(frame::LineBuffer& out) : out_(out) {}

  // "// Generated from DEFINITION by Tolvane v3", then an empty line.
  void preamble(std::string_view definition);

  // A line of the header configuration file, unchanged.
  void header_line(std::string_view line) { out_.write(line); }

  // $qcT[INDEX]="T"; $qcW[INDEX]="W"; with the index given as its numpad
  // code, the decimal number.
  void assignment(const KeyCode& number, frame::PaddedText t,
                  frame::PaddedText w);

 private:
  frame::LineBuffer& out_;
};

}  // namespace tolvane
