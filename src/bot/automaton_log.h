#pragma once
// The three log lines that both automata write for an event they handle.
#include <cstdint>
#include <string>

inline std::string StartLine(const std::string &name, int32_t state, int32_t e) {
  return "Автомат " + name + " запущен в состоянии " + std::to_string(state) + " с событием e" +
         std::to_string(e);
}

inline std::string TransitionLine(const std::string &name, int32_t from, int32_t to) {
  return "Автомат " + name + " перешёл из состояния " + std::to_string(from) + " в состояние " +
         std::to_string(to);
}

inline std::string FinishLine(const std::string &name, int32_t e, int32_t state) {
  return "Автомат " + name + " завершил обработку события e" + std::to_string(e) + " в состоянии " +
         std::to_string(state);
}
