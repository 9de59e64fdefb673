// libFuzzer target for the CSV reader (the one reader of text files and the
// CSV records over its lines). Any bytes must give records or an ETextError,
// never a crash, a hang or another exception; and the fields of every record,
// written out again with CsvField, must read back as the same fields (a name
// survives a tournament's CSV whatever bytes it holds).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/csv.h"
#include "base/textfile.h"

namespace {

constexpr TTextKind Csv{"CSV", 1 << 20, 1 << 16, TTextKind::CrData};
// Written out again, a line may grow: every quote is doubled.
constexpr TTextKind Again{"CSV", 1 << 22, 1 << 18, TTextKind::CrData};

std::vector<std::vector<std::string>> Records(const std::string &text, const TTextKind &kind) {
  std::vector<std::vector<std::string>> records;
  TTextLines lines(text, kind, "fuzz.csv");
  TCsvReader reader(lines);
  std::vector<std::string> fields;
  size_t line = 0;
  while (reader.Next(fields, line)) records.push_back(fields);
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<std::vector<std::string>> records;
  try {
    records = Records(text, Csv);
  } catch (const ETextError &) {
    return 0;
  }
  std::string out;
  for (const auto &fields : records) {
    // A record of one empty field is a quoted empty field: a blank line is no record.
    if (fields.size() == 1 && fields[0].empty()) {
      out += "\"\"\n";
      continue;
    }
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + CsvField(fields[i]);
    out += "\n";
  }
  std::vector<std::vector<std::string>> again;
  try {
    again = Records(out, Again);
  } catch (const ETextError &e) {
    std::fprintf(stderr, "records written out do not read: %s\n", e.what());
    std::abort();
  }
  if (again != records) {
    std::fprintf(stderr, "records written out read back as others\n");
    std::abort();
  }
  return 0;
}
