#include "generated_from.h"

#include "output_file.h"

namespace frame {

void write_generated_from(OutputFile& file, std::string_view input,
                          std::string_view label) {
  file.write("// Generated from ");
  file.write(input);
  file.write(" by ");
  file.write(label);
  file.write("\n");
}

}  // namespace frame
