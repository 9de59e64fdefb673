// One table of keys: what the main window acts by (qt/game_keys.h) is what
// `skirmo --help` lists and what README.md's table of keys says, row for row.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/cmdline.h"
#include "qt/game_keys.h"

namespace {

using TRows = std::vector<std::pair<std::string, std::string>>;

TRows TableRows() {
  TRows rows;
  for (const TKeyRow &row : GameKeys) rows.emplace_back(row.Name, row.Does);
  return rows;
}

std::string Trimmed(const std::string &s) {
  const size_t begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// The rows of the markdown table under the header line `header` in `text`:
// "| key | what it does |" as {key, what it does}, without the backslashes
// that escape a '|'.
TRows MarkdownTable(const std::string &text, const std::string &header) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && line != header) {
  }
  TRows rows;
  if (!in || !std::getline(in, line) || line.rfind("|---", 0) != 0) return rows;
  while (std::getline(in, line) && line.rfind('|', 0) == 0) {
    const size_t middle = line.find(" | ");
    if (middle == std::string::npos || line.size() < 2 || line.substr(line.size() - 2) != " |") {
      rows.emplace_back(line, "(not a row of two cells)");
      continue;
    }
    rows.emplace_back(Trimmed(line.substr(1, middle - 1)), Trimmed(line.substr(middle + 3, line.size() - middle - 5)));
  }
  return rows;
}

// The rows of the keys in the help: a line "  NAME   WHAT IT DOES" begins a
// row, a line indented to the column of what it does goes on with it.
TRows HelpRows(const std::string &help, size_t column) {
  TRows rows;
  std::istringstream in(help);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.size() > column && line.find_first_not_of(' ') == column && !rows.empty()) {
      rows.back().second += " " + line.substr(column);
      continue;
    }
    EXPECT_GT(line.size(), column) << line;
    EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
    if (line.size() <= column) continue;
    rows.emplace_back(Trimmed(line.substr(0, column)), line.substr(column));
  }
  return rows;
}

std::string Printed(const TRows &rows) {
  std::string out;
  for (const auto &[key, does] : rows) out += "| " + key + " | " + does + " |\n";
  return out;
}

TEST(KeysDocumented, ReadmeTableOfKeysIsTheTableTheWindowsActBy) {
  std::ifstream file(SKIRMO_DATA_DIR "/../README.md");
  ASSERT_TRUE(file) << "README.md beside data/";
  std::stringstream text;
  text << file.rdbuf();
  const TRows readme = MarkdownTable(text.str(), "| key (in any window of the game) | action |");
  EXPECT_EQ(Printed(readme), Printed(TableRows())) << "README.md's table of keys, against qt/game_keys.h";
}

TEST(KeysDocumented, HelpListsTheTableOfKeys) {
  const std::string help = UsageText();
  const std::string keys = KeysHelp();
  EXPECT_NE(help.find("Keys, in any window of the game:\n" + keys + "\n"), std::string::npos) << help;
  // The options' words start in the same column as the keys'.
  EXPECT_NE(help.find("\n  --seed N               seed"), std::string::npos);
  EXPECT_EQ(Printed(HelpRows(keys, 25)), Printed(TableRows()));
}

TEST(KeysDocumented, TheHelpOfTheKeysWrapsToTheWidthAsked) {
  // A narrow help: no line too long, and more lines than rows.
  const std::string narrow = KeysHelp(23, 40);
  std::istringstream in(narrow);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_LE(line.size(), 40u) << line;
  }
  EXPECT_GT(lines, static_cast<int>(GameKeys.size()));
}

}  // namespace

// One table of options: the parser reads by it, `--help` names each of its
// options and no other, and the manual's table of options names each one.
TEST(OptionsDocumented, TheHelpAndTheManualNameEveryOptionOfTheTableAndNoOther) {
  std::set<std::string> table;
  for (const TOptionRow &row : OptionTable()) EXPECT_TRUE(table.insert(std::string(row.Name)).second) << row.Name;
  // The options that begin an entry of the help ("  --seed N ...", "  --alpha P, --beta P").
  std::set<std::string> help;
  std::istringstream lines(UsageText());
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  --")) continue;
    const std::string entry = line.substr(2, line.find("   ", 2) - 2);
    std::istringstream words(entry);
    for (std::string word; words >> word;)
      if (word.starts_with("--")) help.insert(word.back() == ',' ? word.substr(0, word.size() - 1) : word);
  }
  EXPECT_EQ(help, table) << "skirmo --help against the table of options";

  std::ifstream file(SKIRMO_DATA_DIR "/../docs/formats.md");
  ASSERT_TRUE(file) << "docs/formats.md beside data/";
  std::stringstream text;
  text << file.rdbuf();
  const std::string manual = text.str();
  for (const std::string &option : table) {
    if (option == "--help" || option == "--version") continue;  // said under the table
    const bool named = manual.find("`" + option + "`") != std::string::npos ||
                       manual.find("`" + option + " ") != std::string::npos;
    EXPECT_TRUE(named) << option << " is not in docs/formats.md's table of options";
  }
}

// Each option of the table is read: alone it is at most refused for what it
// needs, never unknown.
TEST(OptionsDocumented, EveryOptionOfTheTableIsRead) {
  for (const TOptionRow &row : OptionTable()) {
    std::vector<std::string> args = {std::string(row.Name)};
    for (size_t i = 0; i < std::max<size_t>(row.Least, row.Takes == TTakes::Value ? 1 : 0); ++i) args.push_back("2");
    try {
      ParseCommandLine(args);
    } catch (const ECommandLineError &e) {
      EXPECT_EQ(std::string(e.what()).find("unknown option"), std::string::npos) << row.Name << ": " << e.what();
    }
  }
}
