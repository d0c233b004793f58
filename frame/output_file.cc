#include "output_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>

#include "platform.h"
#include "temporaries.h"

namespace frame {

namespace {

constexpr int kTempAttempts = 100;

// Twelve hex digits that no other run is likely to choose: a temporary's
// name is never bound to anything a later run shares, such as the process
// number, which is the same for every run in some containers.
std::string random_token() {
  static std::uint64_t state = [] {
    std::uint64_t seed = process_id();
    try {
      std::random_device device;
      seed = seed << 32 ^ device() ^ static_cast<std::uint64_t>(device()) << 20;
    } catch (...) {
    }
    const auto now = std::chrono::high_resolution_clock::now();
    return seed ^ static_cast<std::uint64_t>(now.time_since_epoch().count());
  }();
  // SplitMix64: each call a fresh value, also after a name was taken.
  std::uint64_t z = state += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  char hex[13];
  std::snprintf(hex, sizeof hex, "%012llx",
                static_cast<unsigned long long>(z & 0xffffffffffffull));
  return hex;
}

}  // namespace

OutputFile::OutputFile() : buffer_(new char[kBufferSize]) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(std::string target) {
  target_ = std::move(target);
  // Through a link the run replaces the file behind it, as writing to the
  // link would change that file, and the link stays.
  file_path_ = follow_links(target_);
  // A target that could not be replaced at the end fails now, before the
  // run has done any work.
  switch (target_kind(file_path_)) {
    case TargetKind::kRefused:
      break;
    case TargetKind::kDevice:
      direct_ = true;
      file_ = open_device(file_path_);
      break;
    case TargetKind::kAbsent:
    case TargetKind::kFile:
      create_temporary();
      break;
  }
  if (file_ == nullptr) {
    failed_ = true;
    return false;
  }
  // The buffer here is the only one: each flush of it reaches the system
  // whole, not split by the stream's own smaller buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

// The temporary lies in the target's own folder, so that putting it in
// place is a rename and not a copy.
bool OutputFile::create_temporary() {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    const std::string stem = file_path_ + "." + random_token();
    // Created and registered as one, so that no interruption comes between.
    hold_interruptions();
    temp_ = stem + ".tmp";
    file_ = create_new_file(temp_);
    const int error = errno;
    if (file_ != nullptr) register_temporary(temp_.c_str());
    release_interruptions();
    if (file_ != nullptr) {
      stem_ = stem;
      return true;
    }
    if (error != EEXIST) break;
  }
  temp_.clear();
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
  // What replaces the target must be whole on disk before it does, and
  // look as the target did.
  if (!direct_ && !failed_ &&
      !(give_attributes_of(file_, file_path_) && sync_file(file_)))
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
  if (!temp_.empty()) {
    // Removed before it is forgotten, so that an interruption in between
    // finds it still registered.
    remove_file(temp_);
    unregister_temporary(temp_.c_str());
    temp_.clear();
  }
}

// The earlier target moves aside under the backup name; a target that
// does not exist yet has nothing to move.
bool OutputFile::set_aside() {
  if (direct_ || target_kind(file_path_) == TargetKind::kAbsent) return true;
  const std::string backup = stem_ + ".old";
  if (!replace_file(file_path_, backup)) return false;
  backup_ = backup;
  return true;
}

bool OutputFile::put_in_place() {
  if (direct_) return true;
  if (!replace_file(temp_, file_path_)) return false;
  placed_ = true;
  unregister_temporary(temp_.c_str());
  temp_.clear();
  return true;
}

// Puts the earlier target back, or removes the new file where there was
// none. A backup that cannot be put back stays where it is, under its
// own name, so that its content is not lost.
void OutputFile::restore() {
  if (placed_ && backup_.empty()) remove_file(file_path_);
  placed_ = false;
  if (!backup_.empty() && replace_file(backup_, file_path_)) backup_.clear();
}

void OutputFile::settle() {
  if (direct_) return;
  sync_folder_of(file_path_);
  if (!backup_.empty()) remove_file(backup_);
  backup_.clear();
}

OutputFile* commit(std::initializer_list<OutputFile*> outputs) {
  for (OutputFile* output : outputs)
    if (output->failed_ || output->file_ != nullptr) return output;
  hold_interruptions();
  OutputFile* failed = nullptr;
  if (outputs.size() > 1) {
    for (OutputFile* output : outputs) {
      if (!output->set_aside()) {
        failed = output;
        break;
      }
    }
  }
  for (OutputFile* output : outputs) {
    if (failed == nullptr && !output->put_in_place()) failed = output;
  }
  for (OutputFile* output : outputs) {
    if (failed != nullptr)
      output->restore();
    else
      output->settle();
  }
  release_interruptions();
  return failed;
}

}  // namespace frame
