// The benchmark's inputs: a definition file for Tolvane and a script for
// Brimmet, made from a fixed seed so that every run reads the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct Written {
  bool ok = false;
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
};

// A definition file of at least `bytes` bytes, CR LF line ends: headings
// as comments, blank lines, placeholders, id= and fn= lines, and entries
// in the plain form and the Say form with T and W strings of varied
// lengths. Every entry is well formed, so that no run reports a garble.
Written write_definitions(const std::string& path, std::uint64_t bytes);

// A script of at least `bytes` bytes, CR LF line ends: functions whose
// lines are ordinary statements, comments and Say statements of varied
// forms, every one of which Brimmet can rewrite.
Written write_script(const std::string& path, std::uint64_t bytes);

}  // namespace bench
