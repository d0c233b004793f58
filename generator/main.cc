// Tolvane, the quickchat generator.
#include "frame/frame.h"
#include "generator_run.h"

int main(int argc, char** argv) {
  return frame::main_of(argc, argv, tolvane::run_generator);
}
