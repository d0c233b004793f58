// What the fuzz targets share (besides the tests' file helpers in
// test_support.h): a host folder on disk, an independent model of the line
// reading rule, and a check that stops the fuzzer with a message when a
// property does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_support {

// Aborts with `what` when `ok` is false, so that libFuzzer keeps the input.
void check(bool ok, const char* what);

// A host folder under the temporary folder, made once per process: the
// tool folder "tool" and the host's "scripts" folder beside it.
struct Host {
  std::string root, tool, scripts;
};
const Host& host();

// The text that a file holding `content` is read as: its bytes, unless it
// starts with a byte order mark. A UTF-8 mark (EF BB BF) is dropped; after
// a UTF-16 mark (FF FE little endian, FE FF big endian) the rest is UTF-16,
// given as UTF-8, with U+FFFD for a lone surrogate and for an odd last
// byte. Written from that description, apart from the program's decoder.
std::string model_text(std::string_view content);

// The lines that the reading rule yields for `content`, each with its
// terminator (a line feed) except a piece cut at the 2046-byte limit.
// Written from the rule's description, apart from the program's reader:
// the text is model_text(content), a carriage return directly before a
// line feed is dropped, a last line without terminator gets one, and each
// line is cut into 2046-byte pieces.
std::vector<std::string> model_lines(std::string_view content);

// Every line feed written as CR LF, as the programs write their outputs.
std::string crlf(std::string_view text);

}  // namespace fuzz_support
