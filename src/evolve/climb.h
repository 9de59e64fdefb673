#pragma once
// The climb of a search as a CSV, a row a generation (--climb FILE.csv):
// what its best bot scored on the generation's games, and how fast they
// were played. docs/workbench.md names the columns.
#include <string>

#include "evolve/search.h"

// The header line, with its "\n".
std::string ClimbHeader();
// A generation's row, with its "\n".
std::string ClimbRow(const TGeneration &g);
