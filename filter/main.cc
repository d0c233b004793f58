// Brimmet, the Say filter.
#include "filter_run.h"
#include "frame/run.h"

int main(int argc, char** argv) {
  return frame::main_of(argc, argv, brimmet::run_filter);
}
