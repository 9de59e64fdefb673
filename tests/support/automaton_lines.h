#pragma once
// The log lines the two automata must write, spelled out here on their own
// (not taken from the game's code), so a wrong word or letter in the game is
// caught: M* for the Monster automaton, A* for the Attack automaton.
#include <string>

inline std::string MStart(int state, int e) {
  return "Автомат \"Монстр\" запущен в состоянии " + std::to_string(state) + " с событием e" + std::to_string(e);
}
inline std::string MMove(int from, int to) {
  return "Автомат \"Монстр\" перешёл из состояния " + std::to_string(from) + " в состояние " + std::to_string(to);
}
inline std::string MFinish(int e, int state) {
  return "Автомат \"Монстр\" завершил обработку события e" + std::to_string(e) + " в состоянии " +
         std::to_string(state);
}
inline std::string AStart(int state, int e) {
  return "Автомат \"Атака\" запущен в состоянии " + std::to_string(state) + " с событием e" + std::to_string(e);
}
inline std::string AMove(int from, int to) {
  return "Автомат \"Атака\" перешёл из состояния " + std::to_string(from) + " в состояние " + std::to_string(to);
}
inline std::string AFinish(int e, int state) {
  return "Автомат \"Атака\" завершил обработку события e" + std::to_string(e) + " в состоянии " + std::to_string(state);
}
