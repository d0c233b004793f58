// The definition file reader: classifies each line of a definition file
// and turns entries into quickchats.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/marked_text.h"
#include "frame/run.h"
#include "key_codes.h"
#include "key_maps.h"
#include "quickchat_script.h"

namespace tolvane {

// The number after "id=": leading white space skipped, an optional sign,
// then digits; no digits give 0, and a number beyond the 32-bit range
// gives the nearest end of it.
std::int32_t decimal_value(std::string_view text);

// Reads a definition file one line at a time. The classes are tested in
// this order and the first that fits decides:
//   blank        only white space: nothing happens;
//   "id=" ...    anywhere: the index becomes the decimal number after it;
//   "fn=" ...    anywhere: the index becomes the F-key digits' value;
//   "/..."       a comment, copied to both key maps;
//   "...."       a placeholder: the index goes up by one;
//   otherwise    an entry, whose T and W become the next quickchat.
class DefinitionReader {
 public:
  // Garbled lines are said by `reporter`, and with `verbose` each entry is
  // echoed on its standard output.
  DefinitionReader(QuickchatScript& script, KeyMaps& maps,
                   frame::Reporter& reporter, bool verbose)
      : script_(script), maps_(maps), reporter_(reporter), verbose_(verbose) {}

  // The bytes that the reader looks for by their marks: a LineReader of
  // a definition file is asked to mark them (frame/line_reader.h).
  static constexpr std::string_view kMarked = "=S";

  // Reads one line, as the LineReader gives it, marked with kMarked.
  void read(const frame::MarkedText& line);

  // The number of entries written.
  std::int64_t count() const { return count_; }

 private:
  void entry(const frame::MarkedText& line, std::size_t say);
  void advance();

  QuickchatScript& script_;
  KeyMaps& maps_;
  frame::Reporter& reporter_;
  bool verbose_;
  std::int32_t index_ = 0;
  std::int64_t count_ = 0;
  EntryCodes codes_;
};

}  // namespace tolvane
