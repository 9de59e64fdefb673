#include "bot/monstr.h"

#include "bot/automaton_log.h"
#include "log/writelog.h"
#include "objects/player.h"

namespace {
constexpr int32_t LookAroundTicks = 64;
}

TMonstr::TMonstr(TPlayer *player, TPlayer *target)
    : Player(player), Target(target), Attack(std::make_unique<TAttack>(player, target)) {}

void TMonstr::z1() { Player->TurnCount = LookAroundTicks; }
void TMonstr::z2() { Unhurt = false; }
void TMonstr::z3() { Unhurt = true; }

void TMonstr::Enter(int32_t state) {
  switch (state) {
    case 0: z3(); break;
    case 1: z1(); break;
    case 2: Attack->HandleEvent(0); break;
  }
}

void TMonstr::HandleEvent(int32_t e) {
  WriteLog(StartLine(Name, State, e));
  int32_t next = NoState;
  switch (State) {
    case 0:
      if (e == 1) next = 1;
      if (e == 2) { z2(); next = 1; }
      if (e == 3) next = 2;
      if (e == 7) { z3(); next = 0; }
      break;
    case 1:
      if (e == 2) z2();
      if (e == 3) next = 2;
      if (e == 4) next = 0;
      if (e == 7) { z3(); next = 0; }
      break;
    case 2:
      Attack->HandleEvent(e);
      if (e == 2) z2();
      if (e == 5) next = 1;
      if (e == 6) next = 0;
      if (e == 7) { z3(); next = 0; }
      break;
  }
  if (next != NoState && next != State) {
    WriteLog(TransitionLine(Name, State, next));
    State = next;
    Enter(State);
  }
  WriteLog(FinishLine(Name, e, State));
}
