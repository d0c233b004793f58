// Tolvane, the quickchat generator.
#include "frame/run.h"
#include "generator_run.h"

int main(int argc, char** argv) {
  return frame::main_of(argc, argv, tolvane::run_generator);
}
