#pragma once
// CSV as the traces and the tournaments write it and as spreadsheets read it:
// a field is quoted when it holds a comma, a quote or a line end, and a quote
// inside it is doubled.
#include <string>
#include <vector>

std::string CsvField(const std::string &s);
// The fields of one line; ok is false when a quoted field does not end.
std::vector<std::string> CsvFields(const std::string &line, bool &ok);
