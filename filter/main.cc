// Brimmet, the Say filter.
#include <iostream>
#include <string>
#include <vector>

#include "filter_run.h"
#include "frame.h"

int main(int argc, char** argv) {
  frame::prepare_process();
  frame::Console console{std::cout, std::cerr};
  const std::vector<std::string> args(argv, argv + argc);
  return frame::end_run(brimmet::run_filter(args, console), console);
}
