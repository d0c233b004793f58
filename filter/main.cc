// Brimmet, the Say filter.
#include "filter_run.h"
#include "frame/frame.h"

int main(int argc, char** argv) {
  return frame::main_of(argc, argv, brimmet::run_filter);
}
