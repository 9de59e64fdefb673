#include "base/csv.h"

std::string CsvField(const std::string &s) {
  // A byte-order mark at the start of a text is no part of it: a field that
  // starts with one is quoted, so that it keeps it even at the start.
  if (s.find_first_of(",\"\r\n") == std::string::npos && !s.starts_with("\xEF\xBB\xBF")) return s;
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

bool TCsvReader::Next(std::vector<std::string> &fields, size_t &line) {
  TTextLine l;
  do {
    if (!lines_.Next(l)) return false;
  } while (l.Text.empty());
  line = l.Number;
  fields.assign(1, std::string());
  bool quoted = false;
  for (;;) {
    const std::string_view s = l.Text;
    for (size_t i = 0; i < s.size(); ++i) {
      const char ch = s[i];
      if (quoted) {
        if (ch == '"' && i + 1 < s.size() && s[i + 1] == '"') {
          fields.back() += '"';
          ++i;
        } else if (ch == '"') {
          quoted = false;
        } else {
          fields.back() += ch;
        }
      } else if (ch == '"' && fields.back().empty()) {
        quoted = true;
      } else if (ch == ',') {
        fields.emplace_back();
      } else if (ch == '\r') {
        lines_.Fail(l.Number, LoneCrReason);
      } else {
        fields.back() += ch;
      }
    }
    if (!quoted) return true;
    // The field goes on in the next line, with the line end as it was.
    const std::string_view end = l.End;
    if (end.empty() || !lines_.Next(l))
      lines_.Fail(line, "a quoted field that does not end (it runs to the end of the file)");
    fields.back() += end;
  }
}
