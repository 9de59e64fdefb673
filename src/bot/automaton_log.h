#pragma once
// The three log lines that every automaton writes for an event it handles
// (none for the tick event). name is the automaton's name without quotes.
#include <cstdint>
#include <string>
#include <string_view>

inline std::string StartLine(std::string_view name, int32_t state, int32_t e) {
  std::string line = "Автомат \"";
  line += name;
  line += "\" запущен в состоянии " + std::to_string(state) + " с событием e" + std::to_string(e);
  return line;
}

inline std::string TransitionLine(std::string_view name, int32_t from, int32_t to) {
  std::string line = "Автомат \"";
  line += name;
  line += "\" перешёл из состояния " + std::to_string(from) + " в состояние " + std::to_string(to);
  return line;
}

inline std::string FinishLine(std::string_view name, int32_t e, int32_t state) {
  std::string line = "Автомат \"";
  line += name;
  line += "\" завершил обработку события e" + std::to_string(e) + " в состоянии " + std::to_string(state);
  return line;
}
