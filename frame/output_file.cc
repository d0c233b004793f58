#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform.h"

namespace frame {

namespace {
constexpr int kTempAttempts = 100;
}  // namespace

OutputFile::OutputFile() : buffer_(new char[kBufferSize]) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(std::string target) {
  target_ = std::move(target);
  // Through a link the run replaces the file behind it, as writing to the
  // link would change that file, and the link stays.
  file_path_ = file_behind(target_);
  // A target that could not be replaced at the end fails now, before the
  // run has done any work.
  if (!can_replace(file_path_)) {
    failed_ = true;
    return false;
  }
  // The temporary lies in the target's own folder, so that putting it in
  // place is a rename and not a copy.
  const std::string stem =
      file_path_ + ".tmp" + std::to_string(process_id()) + "-";
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp_ = stem + std::to_string(attempt);
    file_ = create_new_file(temp_);
    if (file_ != nullptr) {
      // The buffer here is the only one: each flush of it reaches the
      // system whole, not split by the stream's own smaller buffer.
      std::setvbuf(file_, nullptr, _IONBF, 0);
      copy_permissions(file_, file_path_);
      return true;
    }
    if (errno != EEXIST) break;
  }
  temp_.clear();
  failed_ = true;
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

void OutputFile::write(std::string_view text) {
  if (file_ == nullptr || failed_) return;
  while (!text.empty()) {
    const void* lf = std::memchr(text.data(), '\n', text.size());
    if (lf == nullptr) {
      append(text.data(), text.size());
      return;
    }
    const std::size_t head = static_cast<const char*>(lf) - text.data();
    append(text.data(), head);
    append("\r\n", 2);
    text.remove_prefix(head + 1);
  }
}

bool OutputFile::finish() {
  if (file_ == nullptr) return false;
  flush_buffer();
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool OutputFile::commit() {
  if (failed_ || temp_.empty() || file_ != nullptr) return false;
  if (!replace_file(temp_, file_path_)) return false;
  temp_.clear();
  return true;
}

void OutputFile::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    remove_file(temp_);
    temp_.clear();
  }
}

}  // namespace frame
