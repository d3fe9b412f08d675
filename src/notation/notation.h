// The object notation: the text format of the game's embedded documents and of the save file.
//
//   auto scores = gf::notation::from_text<LevelScores>("(time:(secs:3,nanos:0),active_nodes:4)");
//   if (!scores) log(scores.error().display());      // "1:12: Expected comma" style
//   auto text = gf::notation::to_text(*scores);       // compact, one line
//
// Reading and writing are driven by a description of each stored type (describe.h): one generic
// reader and one generic writer serve every record. Reading reports the first problem as a
// NotationError with its line and column; it never throws and never trusts its input, so nesting is
// capped (128 levels by default) and malformed text is refused rather than half read. The writer
// fails only on nesting beyond the same limit. Nothing here knows the game's records; they bring
// their descriptions with them.
#pragma once

#include "notation/describe.h"
#include "notation/duration.h"
#include "notation/error.h"
#include "notation/float_text.h"
#include "notation/parser.h"
#include "notation/read.h"
#include "notation/write.h"
