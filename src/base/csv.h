#pragma once
// CSV as the traces and the tournaments write it and as spreadsheets read it:
// a field is quoted when it holds a comma, a quote, a CR or an LF (or starts
// with a byte-order mark), and a quote inside it is doubled; a quoted field may hold line ends, so a record
// may span lines. A quote inside a field that does not start with one is
// read as itself.
#include <string>
#include <vector>

#include "base/textfile.h"

std::string CsvField(const std::string &s);

// The records of a CSV text, read from its lines (a TTextLines whose kind
// keeps CRs as data: a quoted field may hold them).
class TCsvReader {
 public:
  explicit TCsvReader(TTextLines &lines) : lines_(lines) {}
  // The fields of the next record that is not a blank line, and the number
  // of its first line; false after the last. Throws ETextError
  // "FILE:LINE: reason" for a quoted field that does not end and for a CR
  // without LF outside quotes.
  bool Next(std::vector<std::string> &fields, size_t &line);

 private:
  TTextLines &lines_;
};
