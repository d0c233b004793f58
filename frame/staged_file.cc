#include "staged_file.h"

#include <cerrno>
#include <utility>

#include "frame/os/os.h"
#include "frame/os/temporaries.h"
#include "links.h"
#include "token.h"

namespace frame {

namespace {

constexpr int kTempAttempts = 100;

}  // namespace

StagedFile::StagedFile() : temporary_(std::make_unique<os::HeldFile>()) {}

StagedFile::~StagedFile() { discard(); }

std::FILE* StagedFile::open(std::string target) {
  target_ = std::move(target);
  // Through a link the run replaces the file behind it, as writing to the
  // link would change that file, and the link stays.
  file_path_ = follow_links(target_);
  // A target that could not be replaced at the end fails now, before the
  // run has done any work.
  switch (os::target_kind(file_path_)) {
    case os::TargetKind::kRefused:
      return nullptr;
    case os::TargetKind::kDevice:
      return open_device();
    case os::TargetKind::kAbsent:
    case os::TargetKind::kFile:
      return create_temporary();
  }
  return nullptr;
}

std::FILE* StagedFile::open_device() {
  direct_ = true;
  stream_ = os::open_device(file_path_);
  return stream_;
}

std::string StagedFile::staged_path(Stage stage) const {
  return staged_name(file_path_, token_, stage);
}

// The temporary lies in the target's own folder, so that putting it in
// place is a rename and not a copy. Its name has the run's token, unless
// that name is taken, which only a file made for the purpose could do.
std::FILE* StagedFile::create_temporary() {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    token_ = attempt == 0 ? run_token() : random_token();
    // Created and registered as one, so that no interruption comes between.
    os::hold_interruptions();
    stream_ = temporary_->create(staged_path(Stage::kWriting));
    const int error = errno;
    if (stream_ != nullptr && !os::register_temporary(temporary_.get())) {
      // An interruption could not remove it: no output without that.
      std::fclose(stream_);
      stream_ = nullptr;
      temporary_->remove();
      os::release_interruptions();
      return nullptr;
    }
    os::release_interruptions();
    if (stream_ != nullptr || error != EEXIST) return stream_;
  }
  return nullptr;
}

bool StagedFile::finish(bool written) {
  if (stream_ == nullptr) return false;
  // What replaces the target must be whole on disk before it does, and
  // look as the target did.
  bool ok =
      written && (direct_ || (os::give_attributes_of(stream_, file_path_) &&
                              os::sync_file(stream_)));
  if (std::fclose(stream_) != 0) ok = false;
  stream_ = nullptr;
  finished_ = ok;
  return ok;
}

void StagedFile::discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  finished_ = false;
  // Removed and forgotten as one, so that no interruption comes between.
  os::hold_interruptions();
  if (temporary_->held() && !placed_ && !kept_) temporary_->remove();
  os::unregister_temporary(temporary_.get());
  temporary_->release();
  os::release_interruptions();
}

bool StagedFile::make_ready() {
  if (direct_) return true;
  if (!temporary_->rename(staged_path(Stage::kReady), false)) return false;
  ready_ = true;
  return true;
}

bool StagedFile::unready() {
  if (!ready_) return true;
  if (!temporary_->rename(staged_path(Stage::kWriting), false)) return false;
  ready_ = false;
  return true;
}

// A target that does not exist yet has nothing to set aside. The name it
// gets is this run's own, and is never given over an existing file.
bool StagedFile::set_aside() {
  if (direct_ || !os::exists(file_path_)) return true;
  if (!os::may_rename(file_path_)) return false;
  std::string backup = staged_path(Stage::kSetAside);
  switch (os::link_file(file_path_, backup)) {
    case os::Linked::kLinked:
      linked_ = true;
      break;
    case os::Linked::kFailed:
      return false;
    case os::Linked::kUnsupported:
      if (!os::rename_exclusively(file_path_, backup)) return false;
      break;
  }
  backup_ = std::move(backup);
  return true;
}

// Once in place the new file is the target, which no interruption may
// remove any more. The run still holds it until the commit is over.
bool StagedFile::put_in_place() {
  if (direct_) return true;
  if (!temporary_->rename(file_path_, true)) return false;
  placed_ = true;
  ready_ = false;
  os::unregister_temporary(temporary_.get());
  return true;
}

// Where renames fail, a second name leads to the earlier target, in place
// of a new file that could be removed.
bool StagedFile::put_back() {
  if (backup_.empty()) {
    // No earlier target: the new file goes.
    if (placed_ && temporary_->remove()) placed_ = false;
    return !placed_;
  }
  if (linked_ && !placed_) return drop_set_aside();  // it never left
  // The new file in place is the target now, which no run takes for a
  // leftover: the run lets go of it, so that on Windows, where a file held
  // unshared cannot be replaced, the earlier one may take its place.
  if (placed_) temporary_->release();
  const bool put = placed_ ? os::replace_file(backup_, file_path_)
                           : os::rename_exclusively(backup_, file_path_);
  if (!put) {
    if (placed_ && os::remove_file(file_path_)) placed_ = false;
    if (placed_ || os::link_file(backup_, file_path_) != os::Linked::kLinked)
      return false;
    os::remove_file(backup_);
  }
  placed_ = false;
  backup_.clear();
  linked_ = false;
  return true;
}

bool StagedFile::drop_set_aside() {
  if (backup_.empty()) return true;
  if (!os::remove_file(backup_)) return false;
  backup_.clear();
  linked_ = false;
  return true;
}

void StagedFile::keep() {
  os::hold_interruptions();
  kept_ = true;
  os::unregister_temporary(temporary_.get());
  temporary_->release();
  os::release_interruptions();
}

void StagedFile::release() {
  if (placed_) temporary_->release();
}

}  // namespace frame
