/*
 * Opens through the system layer and turns buffering off before the first read, as setvbuf
 * requires.
 */
#include "input_file.h"

#include "frame/os/os.h"

namespace frame {

InputFile open_input(const std::string& path) {
  InputFile file(os::open_for_reading(path));
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

}  // namespace frame
