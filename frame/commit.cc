#include "commit.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "frame/os/os.h"
#include "paths.h"

namespace frame {

namespace {

// The steps of commit(). Each step of the way forward stops at the first
// output that it fails on and returns it; the steps back go on past a
// failure, so that as much as can be is put back.
class Commit {
 public:
  explicit Commit(std::span<OutputFile* const> outputs) : outputs_(outputs) {}

  CommitResult run();

 private:
  using Step = bool (StagedFile::*)();
  // Takes `step` on every output; the first that fails, or nullptr.
  OutputFile* every(Step step);
  OutputFile* replace_every_target();
  // Notes the output that a step failed on, and whether another program
  // held a file open, while errno still tells.
  void failed_at(OutputFile* output) {
    result_.failed = output;
    in_use_ = output != nullptr && os::held_by_another_program(errno);
  }
  void undo();
  void drop_set_aside_files();
  void sync_folders();

  std::span<OutputFile* const> outputs_;
  CommitResult result_;
  bool in_use_ = false;
};

CommitResult Commit::run() {
  for (OutputFile* output : outputs_) {
    if (output->failed() || !output->staged().finished()) {
      result_.failed = output;
      result_.problems.push_back(
          {Problem::Kind::kCannotWrite, output->target()});
      return std::move(result_);
    }
  }
  os::hold_interruptions();
  if (outputs_.size() == 1) {
    // One output replaces its target in one step, and needs no undo.
    failed_at(every(&StagedFile::put_in_place));
    sync_folders();
  } else {
    // Each step is on disk before the next relies on it: every temporary
    // before it is marked complete, the complete set in every folder
    // before any target changes, every new target before the earlier
    // ones lose their last name.
    sync_folders();
    failed_at(every(&StagedFile::make_ready));
    if (result_.failed == nullptr) {
      sync_folders();
      failed_at(replace_every_target());
    }
    if (result_.failed != nullptr) {
      undo();
    } else {
      sync_folders();
      drop_set_aside_files();
    }
  }
  if (result_.failed != nullptr) {
    Problems first = {{Problem::Kind::kCannotWrite, result_.failed->target()}};
    if (in_use_)
      first.push_back({Problem::Kind::kInUse, result_.failed->target()});
    result_.problems.insert(result_.problems.begin(), first.begin(),
                            first.end());
  }
  // What is in place is the target now, free to every other program.
  // Set-aside files whose removal is lost to a power cut are removed by
  // the next run, as its targets are there.
  for (OutputFile* output : outputs_) output->staged().release();
  os::release_interruptions();
  return std::move(result_);
}

OutputFile* Commit::every(Step step) {
  for (OutputFile* output : outputs_)
    if (!(output->staged().*step)()) return output;
  return nullptr;
}

// Output by output, the earlier target keeps a name of its own and the new
// file takes the target's: where the file system has links, the target's
// name leads to a whole file, the earlier or the new, at every instant.
OutputFile* Commit::replace_every_target() {
  for (OutputFile* output : outputs_) {
    StagedFile& file = output->staged();
    if (!file.set_aside() || !file.put_in_place()) return output;
  }
  return nullptr;
}

// The new files first lose the mark of a complete set, so that no later
// run puts them in place, then every earlier target comes back. The
// temporaries go once all are back; where one is not, they stay as the
// mark by which the next run puts it back.
void Commit::undo() {
  for (OutputFile* output : outputs_) output->staged().unready();
  sync_folders();
  bool all_back = true;
  for (OutputFile* output : outputs_) {
    StagedFile& file = output->staged();
    if (file.put_back()) continue;
    all_back = false;
    result_.problems.push_back(
        {Problem::Kind::kKeptAside, file.target(), file.set_aside_as()});
  }
  sync_folders();
  if (!all_back)
    for (OutputFile* output : outputs_) output->staged().keep();
}

void Commit::drop_set_aside_files() {
  for (OutputFile* output : outputs_) {
    StagedFile& file = output->staged();
    const std::string backup = file.set_aside_as();
    if (!file.drop_set_aside())
      result_.problems.push_back({Problem::Kind::kCannotRemove, backup});
  }
}

void Commit::sync_folders() {
  std::vector<std::string> folders;
  for (const OutputFile* output : outputs_) {
    if (output->staged().direct()) continue;
    std::string folder = folder_of(output->staged().file_path());
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(std::move(folder));
  }
  for (const std::string& folder : folders) os::sync_folder(folder);
}

}  // namespace

CommitResult commit(std::span<OutputFile* const> outputs) {
  return Commit(outputs).run();
}

bool finish_and_commit(Console& console, std::string_view invocation,
                       RunOutcome& outcome,
                       std::span<OutputFile* const> outputs) {
  for (OutputFile* output : outputs) {
    if (!output->finish()) {
      report_write_failure(console, invocation, output->target());
      return false;
    }
  }
  if (!flush_standard_output(console, invocation)) return false;
  const CommitResult result = commit(outputs);
  report(console, invocation, outcome, result.problems);
  return result.failed == nullptr;
}

}  // namespace frame
