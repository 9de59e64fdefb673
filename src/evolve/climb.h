#pragma once
// The climb of a search as a CSV, a row a generation (--climb FILE.csv):
// what its best bot scored on the generation's games and on the validation
// seeds, and how fast the games were played. docs/workbench.md names the
// columns.
#include <string>

#include "evolve/search.h"

// The header line, with its "\n".
std::string ClimbHeader();
// A generation's row, with its "\n"; the validation cells empty without
// validation (not measured).
std::string ClimbRow(const TGeneration &g, const TPairEstimate *validation = nullptr);
