// Brimmet, the Say filter.
#include <iostream>
#include <string>
#include <vector>

#include "filter_run.h"
#include "frame/frame.h"

int main(int argc, char** argv) {
  frame::prepare_process();
  frame::Console console{std::cout, std::cerr};
  frame::show_utf8_on_console();
  const std::vector<std::string> args = frame::program_arguments(argc, argv);
  return frame::end_run(brimmet::run_filter(args, console), console);
}
