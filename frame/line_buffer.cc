/*
 * Gathers text in one fixed block and hands it to the stream when the next piece does not fit or
 * on flush(). A failed write sets a flag that stops all later writes.
 */
#include "line_buffer.h"

namespace frame {

LineBuffer::LineBuffer() : buffer_(new char[kBufferSize]) {}

void LineBuffer::attach(std::FILE* stream) {
  stream_ = stream;
  if (stream_ != nullptr) std::setvbuf(stream_, nullptr, _IONBF, 0);
}

void LineBuffer::flush_buffer() {
  if (used_ != 0 && writable() &&
      std::fwrite(buffer_.get(), 1, used_, stream_) != used_)
    failed_ = true;
  // Emptied even when nothing could be written, so that put() and room() find space again after a
  // failure.
  used_ = 0;
}

void LineBuffer::append(const char* data, std::size_t size) {
  if (size > kBufferSize - used_) {
    flush_buffer();
    // Text larger than the whole buffer bypasses it; the flush above has already sent the earlier
    // bytes, so their order holds.
    if (size > kBufferSize) {
      if (writable() && std::fwrite(data, 1, size, stream_) != size)
        failed_ = true;
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

char* LineBuffer::make_room() {
  flush_buffer();
  return buffer_.get();
}

void LineBuffer::write(std::string_view text) {
  if (!writable()) return;
  while (!text.empty()) {
    const void* lf = std::memchr(text.data(), '\n', text.size());
    if (lf == nullptr) {
      append(text.data(), text.size());
      return;
    }
    const std::size_t head =
        static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    // "a\nb" appends "a", then CR LF, and leaves "b" for the next pass.
    append(text.data(), head);
    append("\r\n", 2);
    text.remove_prefix(head + 1);
  }
}

bool LineBuffer::flush() {
  if (stream_ == nullptr) return false;
  flush_buffer();
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace frame
