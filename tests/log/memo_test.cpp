// The memo's ring of lines: serial numbers, deleting the first line, and a
// full ring that drops its oldest line, however many lines have passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/memo.h"

namespace {

std::vector<std::string> Held(const TMemoLines &lines) {
  std::vector<std::string> out;
  for (uint64_t n = lines.FirstNumber(); n < lines.EndNumber(); ++n) out.push_back(lines.Line(n));
  return out;
}

TEST(MemoLines, EveryLineKeepsItsNumberWhileItIsHeld) {
  TMemoLines lines("Program Log");
  lines.AddLine("a");
  lines.AddLine("b");
  EXPECT_EQ(Held(lines), (std::vector<std::string>{"Program Log", "a", "b"}));
  lines.DeleteFirstLine();
  EXPECT_EQ(lines.LineCount(), 2);
  EXPECT_EQ(lines.FirstNumber(), 1u);
  EXPECT_EQ(lines.EndNumber(), 3u);
  EXPECT_EQ(lines.Line(2), "b");
  lines.DeleteFirstLine();
  lines.DeleteFirstLine();
  lines.DeleteFirstLine();  // nothing left to delete
  EXPECT_EQ(lines.LineCount(), 0);
  lines.AddLine("c");
  EXPECT_EQ(lines.FirstNumber(), 3u);
  EXPECT_EQ(Held(lines), (std::vector<std::string>{"c"}));
}

TEST(MemoLines, AFullRingDropsItsOldestLineAndNeverHoldsMore) {
  TMemoLines lines("Program Log");
  for (int i = 1; i < MemoLineLimit; ++i) lines.AddLine(std::to_string(i));
  ASSERT_EQ(lines.LineCount(), MemoLineLimit);
  EXPECT_EQ(lines.Line(0), "Program Log");
  // Many times round the ring, with lines of every length.
  for (int i = MemoLineLimit; i < 20 * MemoLineLimit + 7; ++i)
    lines.AddLine(std::string(static_cast<size_t>(i % 97), 'x') + std::to_string(i));
  ASSERT_EQ(lines.LineCount(), MemoLineLimit);
  const uint64_t first = 20 * MemoLineLimit + 7 - MemoLineLimit;
  EXPECT_EQ(lines.FirstNumber(), first);
  for (uint64_t n = first; n < lines.EndNumber(); ++n)
    ASSERT_EQ(lines.Line(n), std::string(n % 97, 'x') + std::to_string(n)) << "line " << n;
}

}  // namespace
