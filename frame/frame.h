// The run frame that both programs share, whole: what it offers them. A
// program's start and its run include this; a unit that uses one part of
// the frame includes that part's header alone. Each header is published
// to the layers above (frame/CMakeLists.txt); the frame's other headers,
// the system layer's among them, stay inside it.
#pragma once

// The start and end of a run: the console, the outcome, the exit status,
// the messages of a run, and the problems that its steps return.
#include "problem.h"
#include "run.h"

// Paths, the program's own folder, and the files behind links.
#include "links.h"
#include "paths.h"

// Reading: input files, their text forms and lines, padded text, and T and
// W cut out of a line.
#include "input_file.h"
#include "line_reader.h"
#include "padded_text.h"
#include "quoted_pair.h"
#include "text_decoding.h"

// Writing: the buffer that the writers write lines to, output files that
// replace their targets only when complete, the generated-from line, and
// the commit of a run's outputs as one set.
#include "commit.h"
#include "generated_from.h"
#include "line_buffer.h"
#include "output_file.h"

// Runs beside each other: the turns that they take, and what a run puts
// right of what killed runs left.
#include "recovery.h"
#include "turns.h"
