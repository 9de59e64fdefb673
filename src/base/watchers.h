#pragma once
// Watching what happens in the game without the game knowing who watches: while
// a TWatch<T> lives, its function is told of every T that the game reports
// with Tell. Nobody watches by default, which costs one test per report. The
// watches add and remove themselves; the game keeps no other list.
#include <algorithm>
#include <functional>
#include <vector>

template <typename T>
class TWatch {
 public:
  explicit TWatch(std::function<void(const T &)> told) : told_(std::move(told)) { Watchers().push_back(this); }
  ~TWatch() { std::erase(Watchers(), this); }
  TWatch(const TWatch &) = delete;
  TWatch &operator=(const TWatch &) = delete;

  // Tells every watch, oldest first.
  static void Tell(const T &what) {
    for (TWatch *w : Watchers()) w->told_(what);
  }

 private:
  static std::vector<TWatch *> &Watchers() {
    static std::vector<TWatch *> watchers;
    return watchers;
  }
  std::function<void(const T &)> told_;
};
