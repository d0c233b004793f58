#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "frame/os/os.h"
#include "frame/os/temporaries.h"
#include "links.h"
#include "token.h"

namespace frame {

namespace {

constexpr int kTempAttempts = 100;

}  // namespace

OutputFile::OutputFile()
    : temporary_(std::make_unique<os::HeldFile>()),
      buffer_(new char[kBufferSize]) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(std::string target) {
  target_ = std::move(target);
  // Through a link the run replaces the file behind it, as writing to the
  // link would change that file, and the link stays.
  file_path_ = follow_links(target_);
  // A target that could not be replaced at the end fails now, before the
  // run has done any work.
  bool opened = false;
  switch (os::target_kind(file_path_)) {
    case os::TargetKind::kRefused:
      break;
    case os::TargetKind::kDevice:
      opened = open_device();
      break;
    case os::TargetKind::kAbsent:
    case os::TargetKind::kFile:
      opened = create_temporary();
      break;
  }
  if (!opened) {
    failed_ = true;
    return false;
  }
  // The buffer here is the only one: each flush of it reaches the system
  // whole, not split by the stream's own smaller buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

bool OutputFile::open_device() {
  direct_ = true;
  file_ = os::open_device(file_path_);
  return file_ != nullptr;
}

std::string OutputFile::temporary_path(std::string_view stage) const {
  std::string path = file_path_;
  path.append(1, '.').append(token_).append(1, '.').append(stage);
  return path;
}

// The temporary lies in the target's own folder, so that putting it in
// place is a rename and not a copy. Its name has the run's token, unless
// that name is taken, which only a file made for the purpose could do.
bool OutputFile::create_temporary() {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    token_ = attempt == 0 ? run_token() : random_token();
    // Created and registered as one, so that no interruption comes between.
    os::hold_interruptions();
    file_ = temporary_->create(temporary_path("tmp"));
    const int error = errno;
    if (file_ != nullptr && !os::register_temporary(temporary_.get())) {
      // An interruption could not remove it: no output without that.
      std::fclose(file_);
      file_ = nullptr;
      temporary_->remove();
      os::release_interruptions();
      return false;
    }
    os::release_interruptions();
    if (file_ != nullptr) return true;
    if (error != EEXIST) return false;
  }
  return false;
}

void OutputFile::flush_buffer() {
  if (used_ != 0 && writable() &&
      std::fwrite(buffer_.get(), 1, used_, file_) != used_)
    failed_ = true;
  used_ = 0;
}

void OutputFile::append(const char* data, std::size_t size) {
  if (size > kBufferSize - used_) {
    flush_buffer();
    if (size > kBufferSize) {
      if (writable() && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

char* OutputFile::make_room() {
  flush_buffer();
  return buffer_.get();
}

void OutputFile::write(std::string_view text) {
  if (file_ == nullptr || failed_) return;
  while (!text.empty()) {
    const void* lf = std::memchr(text.data(), '\n', text.size());
    if (lf == nullptr) {
      append(text.data(), text.size());
      return;
    }
    const auto head =
        static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    append(text.data(), head);
    append("\r\n", 2);
    text.remove_prefix(head + 1);
  }
}

bool OutputFile::finish() {
  if (file_ == nullptr) return false;
  flush_buffer();
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) failed_ = true;
  // What replaces the target must be whole on disk before it does, and
  // look as the target did.
  if (!direct_ && !failed_ &&
      !(os::give_attributes_of(file_, file_path_) && os::sync_file(file_)))
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

void OutputFile::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // Removed and forgotten as one, so that no interruption comes between.
  os::hold_interruptions();
  if (temporary_->held() && !placed_) temporary_->remove();
  os::unregister_temporary(temporary_.get());
  temporary_->release();
  os::release_interruptions();
}

}  // namespace frame
