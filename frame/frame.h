// The run frame that both programs share: their start and end, their
// directories and paths, line reading, output files that are
// replaced only when complete, the messages and the end of a run, and the
// extraction of T and W.
#pragma once

#include "folder_lock.h"
#include "generated_from.h"
#include "input_file.h"
#include "line_reader.h"
#include "output_file.h"
#include "paths.h"
#include "quoted_pair.h"
#include "run.h"
