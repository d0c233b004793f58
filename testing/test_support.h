// Helpers for tests that run the programs in-process on real folders.
#pragma once

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/line_buffer.h"
#include "frame/padded_text.h"
#include "frame/paths.h"
#include "frame/run.h"

namespace test_support {

// Paths are UTF-8 texts here, as the programs keep them, on Windows too:
// these hand them to std::filesystem and back.
std::filesystem::path fs_path(std::string_view utf8);
std::string utf8_path(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const {
    return frame::compose_path(path_, name);
  }

 private:
  std::string path_;
};

// Makes a folder the current one while it lives, and the one that was
// current before it again when it goes, however the scope ends.
class InFolder {
 public:
  explicit InFolder(const std::string& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path before_;
};

// A line buffer on a stream of its own, for a writer tested without an
// output file or a commit, and what was written to it.
class Written {
 public:
  Written();
  ~Written();
  Written(const Written&) = delete;
  Written& operator=(const Written&) = delete;

  frame::LineBuffer& buffer() { return buffer_; }
  // All that was written, flushed first.
  std::string text();

 private:
  TempDir dir_;
  std::FILE* stream_;
  frame::LineBuffer buffer_;
};

// A copy of `text` followed by frame::kPadding bytes of `padding`, as a
// line of the LineReader is: padded text for the units that take it. The
// padding is quotes unless told, the byte that a search would trip over.
// Throws std::length_error for text longer than padded text may be.
class Padded {
 public:
  explicit Padded(std::string_view text, char padding = '"');

  frame::PaddedText text() const {
    return frame::PaddedText(std::string_view(bytes_.data(), size_));
  }
  operator frame::PaddedText() const { return text(); }

 private:
  std::string bytes_;
  std::size_t size_;
};

// A path written with '\\' as separator, in this system's own form.
std::string native_path(std::string path);

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view content);
bool file_exists(const std::string& path);

// The names of the entries of a folder, sorted.
std::vector<std::string> list_folder(const std::string& path);

// Every file below `path` with its content, and every folder, by relative
// path: a picture of a folder to compare before and after a run.
std::map<std::string, std::string> snapshot(const std::string& path);

// A host program's folder: the tool folder "tool" with the programs in it,
// and the host's "scripts" folder beside it.
class HostFolder {
 public:
  HostFolder();

  std::string tool(std::string_view name) const;
  std::string scripts(std::string_view name) const;
  std::string root(std::string_view name) const { return root_.file(name); }
  const std::string& path() const { return root_.path(); }

 private:
  TempDir root_;
};

// The ways an editor saves a text: UTF-8 without or with a byte order
// mark, and UTF-16 with one, in either byte order.
enum class Saved { kUtf8, kUtf8Mark, kUtf16Le, kUtf16Be };
inline constexpr Saved kEverySaved[] = {Saved::kUtf8, Saved::kUtf8Mark,
                                        Saved::kUtf16Le, Saved::kUtf16Be};
const char* name(Saved form);

// The bytes of a file that holds the UTF-8 text `utf8` saved as `form`.
// Written on its own, apart from the programs' decoding. A surrogate
// written the way UTF-8 would write it if it could ("\xED\xA0\x80" for
// U+D800) becomes that lone unit in UTF-16: malformed UTF-16.
std::string saved_as(std::string_view utf8, Saved form);

using RunFunction = frame::RunFunction;

// What a run left on the console, and how it ended.
struct RunResult {
  frame::RunOutcome outcome;
  std::string out;
  std::string err;
};

RunResult run_program(RunFunction run, const std::vector<std::string>& args);

// The first line that every output must have: "// Generated from INPUT by
// LABEL" and CR LF. Spelt out here, apart from the programs' own writer.
std::string generated_from(std::string_view input, std::string_view label);

// What follows `start` in `text`: the part of an output after a preamble
// that it must begin with, or a note that it does not.
std::string after(std::string_view text, std::string_view start);

// A program run in-process in a fresh host folder, started by the path of
// its file `program` in the tool folder, on an input file `input_name`
// beside the tool folder. The files of `tool_files` (name and content)
// are put in the tool folder first, as an author keeps them there.
class ProgramFixture {
 public:
  using Files =
      std::initializer_list<std::pair<std::string_view, std::string_view>>;
  ProgramFixture(RunFunction program_run, std::string_view program,
                 std::string_view input_name, Files tool_files = {});

  // Writes the input file and runs the program on it, after `options`.
  RunResult run(std::string_view input, std::vector<std::string> options = {});

  // Runs the program with these arguments after the invocation path.
  RunResult run_args(const std::vector<std::string>& args) const;

  const std::string& invocation() const { return invocation_; }
  const std::string& input() const { return input_; }

  // The content of a file in the tool folder, or in the scripts folder.
  std::string tool_file(std::string_view name) const;
  std::string scripts_file(std::string_view name) const;

  // The names in the tool folder, sorted.
  std::vector<std::string> tool_folder() const;

  HostFolder host;

 private:
  RunFunction run_;
  std::string invocation_;
  std::string input_;
};

}  // namespace test_support
