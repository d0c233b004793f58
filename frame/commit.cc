#include "commit.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "frame/os/os.h"
#include "frame/os/temporaries.h"
#include "frame/paths.h"
#include "token.h"

namespace frame {

// The steps of commit(), on the outputs' own state. Each step of the way
// forward stops at the first output that it fails on and returns it;
// the steps back go on past a failure, so that as much as can be is put
// back.
class Commit {
 public:
  explicit Commit(std::span<OutputFile* const> outputs) : outputs_(outputs) {}

  CommitResult run();

 private:
  OutputFile* make_every_temporary_ready();
  OutputFile* set_every_target_aside();
  OutputFile* put_every_new_file_in_place(bool replace);
  void undo();
  void drop_set_aside_files();
  void sync_folders();

  static bool make_ready(OutputFile& output);
  bool set_aside(OutputFile& output);
  static bool put_in_place(OutputFile& output, bool replace);
  static void take_back(OutputFile& output);
  static bool put_back(OutputFile& output);
  static void unready(OutputFile& output);

  std::span<OutputFile* const> outputs_;
  const std::string aside_token_ = random_token();
  CommitResult result_;
};

CommitResult Commit::run() {
  for (OutputFile* output : outputs_) {
    if (output->failed_ || output->file_ != nullptr) {
      result_.failed = output;
      return result_;
    }
  }
  os::hold_interruptions();
  if (outputs_.size() == 1) {
    // One output replaces its target in one step, and needs no undo.
    result_.failed = put_every_new_file_in_place(true);
    result_.in_use =
        result_.failed != nullptr && os::held_by_another_program(errno);
  } else {
    result_.failed = make_every_temporary_ready();
    if (result_.failed == nullptr) result_.failed = set_every_target_aside();
    if (result_.failed == nullptr)
      result_.failed = put_every_new_file_in_place(false);
    result_.in_use =
        result_.failed != nullptr && os::held_by_another_program(errno);
    if (result_.failed != nullptr)
      undo();
    else
      drop_set_aside_files();
  }
  // What is in place is the target now, free to every other program.
  for (OutputFile* output : outputs_)
    if (output->placed_) output->temporary_->release();
  sync_folders();
  os::release_interruptions();
  return result_;
}

OutputFile* Commit::make_every_temporary_ready() {
  for (OutputFile* output : outputs_)
    if (!make_ready(*output)) return output;
  return nullptr;
}

OutputFile* Commit::set_every_target_aside() {
  for (OutputFile* output : outputs_)
    if (!set_aside(*output)) return output;
  return nullptr;
}

OutputFile* Commit::put_every_new_file_in_place(bool replace) {
  for (OutputFile* output : outputs_)
    if (!put_in_place(*output, replace)) return output;
  return nullptr;
}

// Every new file leaves its target's name before any earlier target
// comes back, and becomes a plain temporary again only once all are back:
// until then the names on disk still show a complete new set.
void Commit::undo() {
  for (OutputFile* output : outputs_) take_back(*output);
  for (OutputFile* output : outputs_)
    if (!put_back(*output)) result_.kept_aside.push_back(output);
  for (OutputFile* output : outputs_) unready(*output);
}

void Commit::drop_set_aside_files() {
  for (OutputFile* output : outputs_) {
    if (output->backup_.empty()) continue;
    if (!os::remove_file(output->backup_))
      result_.not_removed.push_back(output->backup_);
    output->backup_.clear();
  }
}

void Commit::sync_folders() {
  std::vector<std::string> folders;
  for (const OutputFile* output : outputs_) {
    if (output->direct_) continue;
    std::string folder = folder_of(output->file_path_);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(std::move(folder));
  }
  for (const std::string& folder : folders) os::sync_folder(folder);
}

bool Commit::make_ready(OutputFile& output) {
  if (output.direct_) return true;
  if (!output.temporary_->rename(output.temporary_path("new"), false))
    return false;
  output.ready_ = true;
  return true;
}

// A target that does not exist yet has nothing to set aside. The name it
// moves to is this commit's own, which no file could take beforehand, and
// it never replaces a file that has that name.
bool Commit::set_aside(OutputFile& output) {
  if (output.direct_ || !os::exists(output.file_path_)) return true;
  std::string backup = output.file_path_;
  backup.append(1, '.').append(aside_token_).append(".old");
  if (!os::rename_exclusively(output.file_path_, backup)) return false;
  output.backup_ = std::move(backup);
  return true;
}

// Once in place the new file is the target, which no interruption may
// remove any more. The run still holds it until the commit is over.
bool Commit::put_in_place(OutputFile& output, bool replace) {
  if (output.direct_) return true;
  if (!output.temporary_->rename(output.file_path_, replace)) return false;
  output.placed_ = true;
  output.ready_ = false;
  os::unregister_temporary(output.temporary_.get());
  return true;
}

void Commit::take_back(OutputFile& output) {
  if (!output.placed_) return;
  if (!output.temporary_->rename(output.temporary_path("new"), false)) return;
  output.placed_ = false;
  output.ready_ = true;
  os::register_temporary(output.temporary_.get());
}

// Puts the earlier target back where the new file was taken from, or in
// place of a new file that could not be taken back; where renames fail, a
// second name leads to it. False when none of that works: its content
// then stays in the set-aside file.
bool Commit::put_back(OutputFile& output) {
  if (output.backup_.empty()) {
    // No earlier target: a new file that could not be taken back goes.
    if (output.placed_ && output.temporary_->remove()) output.placed_ = false;
    return true;
  }
  const bool put =
      output.placed_
          ? os::replace_file(output.backup_, output.file_path_)
          : os::rename_exclusively(output.backup_, output.file_path_);
  if (put) {
    // The new file that stood there is gone with the rename: the name
    // that the run held is the earlier target's now, and stays.
    if (output.placed_) output.temporary_->release();
    output.backup_.clear();
    output.placed_ = false;
    return true;
  }
  if (output.placed_ && output.temporary_->remove()) output.placed_ = false;
  if (output.placed_ || !os::link_file(output.backup_, output.file_path_))
    return false;
  os::remove_file(output.backup_);
  output.backup_.clear();
  return true;
}

void Commit::unready(OutputFile& output) {
  if (!output.ready_) return;
  if (output.temporary_->rename(output.temporary_path("tmp"), false))
    output.ready_ = false;
}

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
  if (result.failed != nullptr)
    report_write_failure(console, invocation, result.failed->target());
  if (result.in_use)
    report_in_use(console, invocation, result.failed->target());
  for (const OutputFile* output : result.kept_aside)
    report_kept_aside(console, invocation, output->target(),
                      output->set_aside_as());
  for (const std::string& path : result.not_removed)
    report_not_removed(console, invocation, outcome, path);
  return result.failed == nullptr;
}

}  // namespace frame
