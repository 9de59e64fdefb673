#pragma once
// The three log lines that every automaton writes for an event it handles
// (none for the tick event). name is the automaton's name without quotes.
// Each is appended to a message being built (the CPU player builds its lines
// in its game's message buffer, which allocates nothing once grown).
#include <cstdint>
#include <string>
#include <string_view>

#include "log/writelog.h"

inline void AppendStartLine(std::string &line, std::string_view name, int32_t state, int32_t e) {
  line += "Автомат \"";
  line += name;
  line += "\" запущен в состоянии ";
  AppendNumber(line, state);
  line += " с событием e";
  AppendNumber(line, e);
}

inline void AppendTransitionLine(std::string &line, std::string_view name, int32_t from, int32_t to) {
  line += "Автомат \"";
  line += name;
  line += "\" перешёл из состояния ";
  AppendNumber(line, from);
  line += " в состояние ";
  AppendNumber(line, to);
}

inline void AppendFinishLine(std::string &line, std::string_view name, int32_t e, int32_t state) {
  line += "Автомат \"";
  line += name;
  line += "\" завершил обработку события e";
  AppendNumber(line, e);
  line += " в состоянии ";
  AppendNumber(line, state);
}

inline std::string StartLine(std::string_view name, int32_t state, int32_t e) {
  std::string line;
  AppendStartLine(line, name, state, e);
  return line;
}

inline std::string TransitionLine(std::string_view name, int32_t from, int32_t to) {
  std::string line;
  AppendTransitionLine(line, name, from, to);
  return line;
}

inline std::string FinishLine(std::string_view name, int32_t e, int32_t state) {
  std::string line;
  AppendFinishLine(line, name, e, state);
  return line;
}
