/*
 * Gives tests scratch folders on the real file system, helpers that fill and inspect them, and a
 * way to call a program's run function in-process with its output captured. A file that cannot be
 * opened throws and so ends the test, while the cleanup of a folder swallows its errors.
 */
#include "test_support.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform.h"

namespace fs = std::filesystem;

namespace test_support {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    // The counter keeps names within one process distinct even if the random number repeats.
    fs::path candidate =
        base / ("quickchat-test-" + std::to_string(frame::process_id()) + "-" +
                std::to_string(random()) + "-" + std::to_string(counter++));
    // False means that the folder was already there, so another name is tried; any other failure
    // throws, which keeps the loop from spinning.
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A folder that a test made read-only could not be emptied, so the owner's rights come back
  // first. Both calls take an error code because an exception leaving a destructor would end the
  // process.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string native_path(std::string path) {
  for (char& c : path)
    if (c == '\\') c = frame::kSeparator;
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // For an empty file this sets the fail bit of `content`, not of `in`, and the result is simply
  // an empty string.
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> list_folder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> snapshot(const std::string& path) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    // Names relative to `path` let snapshots of different folders compare equal, and folders get
    // entries too, so that an empty one shows.
    const std::string name = fs::relative(entry.path(), path).string();
    files[name] = entry.is_regular_file() ? read_file(entry.path().string())
                                          : std::string("<folder>");
  }
  return files;
}

HostFolder::HostFolder() {
  fs::create_directory(root_.file("tool"));
  fs::create_directory(root_.file("scripts"));
}

std::string HostFolder::tool(std::string_view name) const {
  return frame::compose_path(root_.file("tool"), name);
}

std::string HostFolder::scripts(std::string_view name) const {
  return frame::compose_path(root_.file("scripts"), name);
}

RunResult run_program(RunFunction run, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  frame::Console console{out, err};
  RunResult result;
  result.outcome = run(args, console);
  result.out = out.str();
  result.err = err.str();
  return result;
}

}  // namespace test_support
