/*
 * Runs a program's run function in-process on real temporary folders and collects what it leaves
 * there. ProgramFixture puts the tool files and the input into a HostFolder, whose TempDir owns
 * the whole tree, and run_program captures the console texts and the outcome. Outputs are then
 * read back from disk as raw bytes, so comparisons see the exact line ends. Files stay from one
 * run of a fixture to the next, until the fixture goes.
 */
#include "test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test_support {

fs::path fs_path(std::string_view utf8) {
  // The char8_t string makes std::filesystem decode the bytes as UTF-8; a plain char string would
  // be taken in the system's narrow encoding, which on Windows need not be UTF-8.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path candidate =
        base / ("quickchat-test-" + std::to_string(random()) + "-" +
                std::to_string(random()) + "-" + std::to_string(counter++));
    // False means that the folder already exists, so another name is tried and no two objects
    // share a folder. Other failures throw and end the loop.
    if (fs::create_directory(candidate)) {
      path_ = utf8_path(candidate);
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights away from the folder; without them its entries could not be
  // listed or removed. Only the top folder is changed, not what lies below it.
  fs::permissions(fs_path(path_), fs::perms::owner_all, fs::perm_options::add,
                  ignored);
  fs::remove_all(fs_path(path_), ignored);
}

InFolder::InFolder(const std::string& folder) : before_(fs::current_path()) {
  fs::current_path(fs_path(folder));
}

// A destructor must not throw: a folder that cannot be made current again
// leaves the current one as it is.
InFolder::~InFolder() {
  std::error_code ignored;
  fs::current_path(before_, ignored);
}

std::string native_path(std::string path) {
  for (char& c : path)
    if (c == '\\') c = frame::kSeparator;
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(fs_path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // For an empty file this inserts nothing and sets the failbit of `content`, yet str() still
  // returns the empty string.
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(fs_path(path), std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) { return fs::exists(fs_path(path)); }

std::vector<std::string> list_folder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs_path(path)))
    names.push_back(utf8_path(entry.path().filename()));
  // The directory iterator gives entries in no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> snapshot(const std::string& path) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs_path(path))) {
    const std::string name =
        utf8_path(fs::relative(entry.path(), fs_path(path)));
    files[name] = entry.is_regular_file() ? read_file(utf8_path(entry.path()))
                                          : std::string("<folder>");
  }
  return files;
}

HostFolder::HostFolder() {
  fs::create_directory(fs_path(root_.file("tool")));
  fs::create_directory(fs_path(root_.file("scripts")));
}

std::string HostFolder::tool(std::string_view name) const {
  return frame::compose_path(root_.file("tool"), name);
}

std::string HostFolder::scripts(std::string_view name) const {
  return frame::compose_path(root_.file("scripts"), name);
}

const char* name(Saved form) {
  switch (form) {
    case Saved::kUtf8:
      return "UTF-8";
    case Saved::kUtf8Mark:
      return "UTF-8 with BOM";
    case Saved::kUtf16Le:
      return "UTF-16 LE";
    case Saved::kUtf16Be:
      return "UTF-16 BE";
  }
  return "?";
}

namespace {

// The UTF-16 units of well-formed UTF-8, surrogates written in it included.
std::vector<unsigned> utf16_units(std::string_view utf8) {
  std::vector<unsigned> units;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const unsigned length = lead < 0x80   ? 1
                            : lead < 0xE0 ? 2
                            : lead < 0xF0 ? 3
                                          : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // E2 82 AC has length 3: 0x2, then 0x82, then 0x20AC.
    unsigned c = length == 1 ? lead : lead & (0x7F >> length);
    for (unsigned k = 1; k < length; ++k)
      c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (c < 0x10000) {
      units.push_back(c);
    } else {
      // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits, 0x3D, give D83D and the
      // lower ten, 0x200, give DE00.
      units.push_back(0xD800 + ((c - 0x10000) >> 10));
      units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return units;
}

}  // namespace

std::string saved_as(std::string_view utf8, Saved form) {
  switch (form) {
    case Saved::kUtf8:
      return std::string(utf8);
    case Saved::kUtf8Mark:
      return "\xEF\xBB\xBF" + std::string(utf8);
    case Saved::kUtf16Le:
    case Saved::kUtf16Be:
      break;
  }
  const bool big = form == Saved::kUtf16Be;
  std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
  for (unsigned u : utf16_units(utf8)) {
    const char high = static_cast<char>(u >> 8),
               low = static_cast<char>(u & 0xFF);
    // The unit 20AC becomes the bytes 20 AC in big-endian order and AC 20 in little-endian order.
    bytes += big ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

RunResult run_program(RunFunction run, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  frame::Console console{out, err};
  frame::Reporter reporter(console, args.empty() ? std::string() : args[0]);
  RunResult result;
  run(args, reporter);
  result.outcome = reporter.outcome();
  result.out = out.str();
  result.err = err.str();
  return result;
}

// dir_ is declared before stream_, so the folder exists by the time the file is opened in it. The
// mode allows reading as well, which text() needs.
Written::Written() : stream_(std::fopen(dir_.file("written").c_str(), "w+b")) {
  if (stream_ == nullptr) throw std::runtime_error("no stream to write to");
  buffer_.attach(stream_);
}

Written::~Written() {
  buffer_.attach(nullptr);
  // Closed here, before the members are destroyed: dir_ then removes the folder, and Windows does
  // not remove a file that is still open this way.
  std::fclose(stream_);
}

std::string Written::text() {
  // Two buffers are emptied in order, the line buffer into the stream and then the stream into the
  // file.
  buffer_.flush();
  std::fflush(stream_);
  std::rewind(stream_);
  std::string text;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, stream_)) > 0;)
    text.append(block, n);
  // Back to the end, so that later writes append; C also asks for a repositioning between reading
  // and writing on one stream. A later call returns the earlier text again with the new.
  std::fseek(stream_, 0, SEEK_END);
  return text;
}

// size_ counts the text alone, so text() shows a view that ends before the padding while the
// padding bytes remain readable behind it.
Padded::Padded(std::string_view text, char padding) : size_(text.size()) {
  if (text.size() > frame::kMaxPaddedSize)
    throw std::length_error("longer than padded text may be");
  bytes_.assign(text);
  bytes_.append(frame::kPadding, padding);
}

std::string generated_from(std::string_view input, std::string_view label) {
  return "// Generated from " + std::string(input) + " by " +
         std::string(label) + "\r\n";
}

std::string after(std::string_view text, std::string_view start) {
  // substr shortens its count to what is there, so a text shorter than `start` compares unequal
  // instead of throwing.
  if (text.substr(0, start.size()) != start)
    return "<does not start with " + std::string(start) + ">";
  return std::string(text.substr(start.size()));
}

// host is declared before the other members, so its folders exist when the two paths are composed
// from it.
ProgramFixture::ProgramFixture(RunFunction program_run,
                               std::string_view program,
                               std::string_view input_name, Files tool_files)
    : run_(program_run),
      invocation_(host.tool(program)),
      input_(host.root(input_name)) {
  for (const auto& [name, content] : tool_files)
    write_file(host.tool(name), content);
}

RunResult ProgramFixture::run(std::string_view input,
                              std::vector<std::string> options) {
  write_file(input_, input);
  options.push_back(input_);
  return run_args(options);
}

RunResult ProgramFixture::run_args(const std::vector<std::string>& args) const {
  std::vector<std::string> all{invocation_};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(run_, all);
}

std::string ProgramFixture::tool_file(std::string_view name) const {
  return read_file(host.tool(name));
}

std::string ProgramFixture::scripts_file(std::string_view name) const {
  return read_file(host.scripts(name));
}

std::vector<std::string> ProgramFixture::tool_folder() const {
  return list_folder(host.root("tool"));
}

}  // namespace test_support
