#include "log/memo.h"

TMemoLines::TMemoLines(const std::string &firstLine) { AddLine(firstLine); }

void TMemoLines::DeleteFirstLine() {
  if (count_ > 0) --count_;  // the slot keeps its storage for a later line
}

void TMemoLines::DeleteLastLine() {
  if (count_ == 0) return;
  --count_;
  --end_;
}

void TMemoLines::AddLine(const std::string &utf8) {
  if (count_ == MemoLineLimit) DeleteFirstLine();
  ring_[end_ % MemoLineLimit].assign(utf8);
  ++end_;
  ++count_;
}
