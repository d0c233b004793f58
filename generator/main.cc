// Tolvane, the quickchat generator.
#include <iostream>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "generator_run.h"

int main(int argc, char** argv) {
  frame::prepare_process();
  frame::Console console{std::cout, std::cerr};
  frame::show_utf8_on_console();
  const std::vector<std::string> args = frame::program_arguments(argc, argv);
  return frame::end_run(tolvane::run_generator(args, console), console);
}
