// Tolvane, the quickchat generator.
#include <iostream>
#include <string>
#include <vector>

#include "frame.h"
#include "generator_run.h"

int main(int argc, char** argv) {
  frame::prepare_process();
  frame::Console console{std::cout, std::cerr};
  const std::vector<std::string> args(argv, argv + argc);
  return frame::end_run(tolvane::run_generator(args, console), console);
}
