// The run frame that both programs share: their start and end, their
// directories and paths, line reading, output files that are replaced
// only when complete and as one set, the turns that runs take and what
// they put right of what killed runs left, the messages, and the
// extraction of T and W.
#pragma once

#include "commit.h"
#include "generated_from.h"
#include "input_file.h"
#include "line_reader.h"
#include "output_file.h"
#include "paths.h"
#include "quoted_pair.h"
#include "recovery.h"
#include "run.h"
#include "turns.h"
