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

StagedFile::StagedFile() : file_(std::make_unique<os::HeldFile>()) {}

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

std::string StagedFile::staged_path(Suffix suffix) const {
  return staged_name(file_path_, token_, suffix);
}

// The temporary lies in the target's own folder, so that putting it in
// place is a rename and not a copy. Its name has the run's token, unless
// that name is taken, which only a file made for the purpose could do.
std::FILE* StagedFile::create_temporary() {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    token_ = attempt == 0 ? run_token() : random_token();
    // Created and registered as one, so that no interruption comes between.
    os::hold_interruptions();
    stream_ = file_->create(staged_path(Suffix::kTmp));
    const int error = errno;
    if (stream_ != nullptr && !os::register_temporary(file_.get())) {
      // An interruption could not remove it: no output without that.
      std::fclose(stream_);
      stream_ = nullptr;
      file_->remove();
      os::release_interruptions();
      return nullptr;
    }
    os::release_interruptions();
    if (stream_ != nullptr || error != EEXIST) return stream_;
  }
  return nullptr;
}

// Another run's file is not registered: an interruption of this run leaves
// it as it is, for the run after.
void StagedFile::adopt(std::string file_path, std::string token,
                       std::unique_ptr<os::HeldFile> file, bool complete,
                       bool set_aside_left) {
  target_ = file_path;
  file_path_ = std::move(file_path);
  token_ = std::move(token);
  const bool has_new_file = file != nullptr && file->held();
  if (file != nullptr) file_ = std::move(file);
  stage_ = !has_new_file ? Stage::kGone
           : complete    ? Stage::kReady
                         : Stage::kFinished;
  if (!set_aside_left) return;
  const std::string earlier = staged_path(Suffix::kOld);
  if (!os::exists(file_path_)) {
    set_aside_ = SetAside::kRenamed;
  } else {
    set_aside_ = SetAside::kLinked;
    // Where the target is no longer the earlier one and no new file is
    // left beside it, the new file has taken its place.
    if (!has_new_file && !os::same_file(file_path_, earlier))
      stage_ = Stage::kPlaced;
  }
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
  if (ok) stage_ = Stage::kFinished;
  return ok;
}

void StagedFile::discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  // Removed and forgotten as one, so that no interruption comes between.
  os::hold_interruptions();
  if (file_->held() && stage_ != Stage::kPlaced && stage_ != Stage::kLeft &&
      file_->remove())
    stage_ = Stage::kGone;
  os::unregister_temporary(file_.get());
  file_->release();
  os::release_interruptions();
}

bool StagedFile::rename_held(Suffix suffix) {
  return file_->rename(staged_path(suffix), false);
}

bool StagedFile::make_ready(const std::string& token) {
  if (stage_ != Stage::kFinished || direct_) return true;
  if (token != token_ &&
      file_->rename(staged_name(file_path_, token, Suffix::kNew), false)) {
    token_ = token;
  } else if (!rename_held(Suffix::kNew)) {
    return false;
  }
  stage_ = Stage::kReady;
  return true;
}

bool StagedFile::unready() {
  if (stage_ != Stage::kReady) return true;
  if (!rename_held(Suffix::kTmp)) return false;
  stage_ = Stage::kFinished;
  return true;
}

// A target that does not exist yet has nothing to set aside. The name it
// gets is the run's own, and is never given over an existing file.
bool StagedFile::set_aside() {
  if (direct_ || set_aside_ != SetAside::kNone || stage_ == Stage::kPlaced ||
      !os::exists(file_path_))
    return true;
  if (!os::may_rename(file_path_)) return false;
  const std::string earlier = staged_path(Suffix::kOld);
  switch (os::link_file(file_path_, earlier)) {
    case os::Linked::kLinked:
      set_aside_ = SetAside::kLinked;
      return true;
    case os::Linked::kFailed:
      return false;
    case os::Linked::kUnsupported:
      if (!os::rename_exclusively(file_path_, earlier)) return false;
      set_aside_ = SetAside::kRenamed;
      return true;
  }
  return false;
}

// Once in place the new file is the target, which no interruption may
// remove any more. The run still holds it until the commit is over.
bool StagedFile::put_in_place() {
  if (direct_ || stage_ == Stage::kPlaced || stage_ == Stage::kGone)
    return true;
  if (stage_ != Stage::kReady && stage_ != Stage::kFinished) return false;
  if (!file_->rename(file_path_, true)) return false;
  stage_ = Stage::kPlaced;
  os::unregister_temporary(file_.get());
  return true;
}

bool StagedFile::take_back() {
  if (direct_ || stage_ != Stage::kPlaced || set_aside_ != SetAside::kNone ||
      !file_->held())
    return true;
  if (!rename_held(Suffix::kNew)) return false;
  stage_ = Stage::kReady;
  // An interruption from now on removes it again, as any temporary.
  os::register_temporary(file_.get());
  return true;
}

// Where renames fail, a second name leads to the earlier target, in place
// of a new file that could be removed.
bool StagedFile::put_back() {
  if (direct_) return true;
  if (set_aside_ == SetAside::kNone) {
    // No earlier target: a new file in place goes.
    if (stage_ != Stage::kPlaced || !file_->held()) return true;
    if (!file_->remove()) return false;
    stage_ = Stage::kGone;
    return true;
  }
  const std::string earlier = staged_path(Suffix::kOld);
  const bool placed = stage_ == Stage::kPlaced;
  // The second name goes, for a rename of a file over another name of
  // itself would leave both names.
  if (set_aside_is_target()) return drop_set_aside();
  // The new file in place is the target now, which no run takes for a
  // leftover: the run lets go of it, so that on Windows, where a file held
  // unshared cannot be replaced, the earlier one may take its place.
  if (placed) file_->release();
  const bool over = os::exists(file_path_);
  bool put = over ? os::replace_file(earlier, file_path_)
                  : os::rename_exclusively(earlier, file_path_);
  if (!put) {
    // Where the rename fails, what is in the target's place goes first, and
    // a second name brings the earlier one back.
    if (over && !os::remove_file(file_path_)) return false;
    if (placed) stage_ = Stage::kGone;
    switch (os::link_file(earlier, file_path_)) {
      case os::Linked::kLinked:
        os::remove_file(earlier);
        break;
      case os::Linked::kUnsupported:
        if (!os::rename_exclusively(earlier, file_path_)) return false;
        break;
      case os::Linked::kFailed:
        return false;
    }
  }
  if (placed) stage_ = Stage::kGone;
  set_aside_ = SetAside::kNone;
  return true;
}

bool StagedFile::drop_set_aside() {
  if (set_aside_ == SetAside::kNone) return true;
  if (set_aside_ == SetAside::kRenamed && stage_ != Stage::kPlaced)
    return put_back();  // it is all there is of the target
  if (!os::remove_file(staged_path(Suffix::kOld))) return false;
  set_aside_ = SetAside::kNone;
  return true;
}

void StagedFile::leave_for_next_run() {
  os::hold_interruptions();
  if (file_->held() && stage_ != Stage::kPlaced) stage_ = Stage::kLeft;
  os::unregister_temporary(file_.get());
  file_->release();
  os::release_interruptions();
}

void StagedFile::release() {
  if (stage_ == Stage::kPlaced) file_->release();
}

bool StagedFile::set_aside_is_target() const {
  return set_aside_ == SetAside::kLinked && stage_ != Stage::kPlaced &&
         os::same_file(file_path_, staged_path(Suffix::kOld));
}

std::string StagedFile::current_path() const {
  switch (stage_) {
    case Stage::kWriting:
    case Stage::kFinished:
    case Stage::kLeft:
      return staged_path(Suffix::kTmp);
    case Stage::kReady:
      return staged_path(Suffix::kNew);
    case Stage::kPlaced:
    case Stage::kGone:
      break;
  }
  return file_path_;
}

std::string StagedFile::set_aside_as() const {
  return set_aside_ == SetAside::kNone ? std::string()
                                       : staged_path(Suffix::kOld);
}

}  // namespace frame
