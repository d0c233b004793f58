#include "set_commit.h"

#include <algorithm>
#include <utility>

#include "frame/os/os.h"
#include "paths.h"

namespace frame {

SetCommit::SetCommit(std::span<StagedFile* const> files, std::string token,
                     std::span<const std::string> more_folders)
    : files_(files.begin(), files.end()), token_(std::move(token)) {
  const auto add = [this](std::string folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
      folders_.push_back(std::move(folder));
  };
  for (const StagedFile* file : files_)
    if (!file->direct()) add(folder_of(file->file_path()));
  for (const std::string& folder : more_folders) add(folder);
}

void SetCommit::sync_folders() const {
  for (const std::string& folder : folders_) os::sync_folder(folder);
}

// Output by output, the earlier target keeps a name of its own and the new
// file takes the target's: where the file system has links, the target's
// name leads to a whole file, the earlier or the new, at every instant.
// The complete set is durable in every folder before any target changes,
// and every new target before the earlier ones lose their last name.
StagedFile* SetCommit::forward() {
  sync_folders();
  for (const bool own_token : {false, true})
    for (StagedFile* file : files_)
      if ((file->token() == token_) == own_token && !file->make_ready(token_))
        return file;
  sync_folders();
  for (StagedFile* file : files_)
    if (!file->set_aside() || !file->put_in_place()) return file;
  drop_set_aside();
  return nullptr;
}

bool SetCommit::undo() {
  for (StagedFile* file : files_) file->take_back();
  sync_folders();
  for (StagedFile* file : files_) file->unready();
  sync_folders();
  // A new file that keeps the mark of a complete set would be put in place
  // by the next run, without the earlier targets that come back here: it
  // goes instead, once every other mark is gone for good.
  bool removed = false;
  for (StagedFile* file : files_) {
    if (file->stage() != StagedFile::Stage::kReady) continue;
    file->discard();
    removed = true;
  }
  if (removed) sync_folders();
  bool all_back = true;
  for (StagedFile* file : files_) {
    const bool never_left = file->set_aside_is_target();
    const bool aside = file->set_aside_way() != StagedFile::SetAside::kNone;
    const std::string earlier = file->set_aside_as();
    if (file->put_back()) continue;
    if (never_left) {
      // Only the target's second name is still there.
      problems_.push_back({Problem::Kind::kCannotRemove, earlier});
      continue;
    }
    all_back = false;
    if (!aside)  // a new file where there was none stays
      problems_.push_back({Problem::Kind::kCannotRemove, file->file_path()});
    else
      problems_.push_back(
          {Problem::Kind::kCannotPutBack, file->target(), earlier});
  }
  sync_folders();
  if (all_back) {
    discard();
  } else {
    for (StagedFile* file : files_) file->leave_for_next_run();
  }
  return all_back;
}

void SetCommit::discard() {
  for (StagedFile* file : files_) {
    const std::string path = file->current_path();
    const bool held = file->stage() != StagedFile::Stage::kGone &&
                      file->stage() != StagedFile::Stage::kPlaced;
    file->discard();
    if (held && file->stage() != StagedFile::Stage::kGone && os::exists(path))
      problems_.push_back({Problem::Kind::kCannotRemove, path});
  }
}

void SetCommit::drop_set_aside() {
  sync_folders();
  for (StagedFile* file : files_) {
    const std::string earlier = file->set_aside_as();
    // Where no new file took the target's place, the set-aside file is
    // all there is of it, and comes back.
    const bool all_there_is =
        file->set_aside_way() == StagedFile::SetAside::kRenamed &&
        file->stage() != StagedFile::Stage::kPlaced;
    if (file->drop_set_aside()) continue;
    if (all_there_is)
      problems_.push_back(
          {Problem::Kind::kCannotPutBack, file->target(), earlier});
    else
      problems_.push_back({Problem::Kind::kCannotRemove, earlier});
  }
}

}  // namespace frame
