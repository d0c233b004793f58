#include "commit.h"

#include <utility>
#include <vector>

#include "frame/os/os.h"
#include "set_commit.h"
#include "token.h"

namespace frame {

namespace {

std::vector<StagedFile*> staged_files(std::span<OutputFile* const> outputs) {
  std::vector<StagedFile*> files;
  files.reserve(outputs.size());
  for (OutputFile* output : outputs) files.push_back(&output->staged());
  return files;
}

OutputFile* output_of(std::span<OutputFile* const> outputs,
                      const StagedFile* file) {
  for (OutputFile* output : outputs)
    if (&output->staged() == file) return output;
  return nullptr;
}

}  // namespace

CommitResult commit(std::span<OutputFile* const> outputs) {
  CommitResult result;
  for (OutputFile* output : outputs) {
    if (output->failed() ||
        output->staged().stage() != StagedFile::Stage::kFinished) {
      result.failed = output;
      result.problems.push_back(
          {Problem::Kind::kCannotWrite, output->target()});
      return result;
    }
  }
  const std::vector<StagedFile*> files = staged_files(outputs);
  SetCommit set(files, run_token());
  os::hold_interruptions();
  StagedFile* failed = nullptr;
  if (files.size() == 1) {
    // One output replaces its target in one step, and needs no undo.
    if (!files[0]->put_in_place()) failed = files[0];
    set.sync_folders();
  } else {
    failed = set.forward();
  }
  // Whether another program held the file open, while errno still tells.
  const bool in_use = failed != nullptr && os::held_by_another_program(errno);
  result.in_place = failed == nullptr;
  if (failed != nullptr && files.size() > 1) set.undo();
  if (failed != nullptr) {
    result.failed = output_of(outputs, failed);
    result.problems.push_back({Problem::Kind::kCannotWrite, failed->target()});
    if (in_use)
      result.problems.push_back({Problem::Kind::kInUse, failed->target()});
  }
  result.problems.insert(result.problems.end(), set.problems().begin(),
                         set.problems().end());
  // What is in place is the target now, free to every other program.
  // Set-aside files whose removal is lost to a power cut are removed by
  // the next run, as its targets are there.
  for (StagedFile* file : files) file->release();
  os::release_interruptions();
  return result;
}

CommitResult finish_and_commit(std::span<OutputFile* const> outputs,
                               std::ostream& out) {
  for (OutputFile* output : outputs) {
    if (!output->finish()) {
      CommitResult result;
      result.failed = output;
      result.problems.push_back(
          {Problem::Kind::kCannotWrite, output->target()});
      return result;
    }
  }
  out.flush();
  if (!out.good()) {
    CommitResult result;
    result.problems.push_back({Problem::Kind::kStandardOutput, ""});
    return result;
  }
  return commit(outputs);
}

}  // namespace frame
