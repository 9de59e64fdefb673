#include "bot/attack.h"

#include <cmath>

#include "bot/automaton_log.h"
#include "log/writelog.h"
#include "objects/player.h"
#include "platform/geometry.h"

bool Unhurt = true;

namespace {
bool EndsAttack(int32_t e) { return e == 5 || e == 6 || e == 7; }
}  // namespace

TAttack::TAttack(TPlayer *player, TPlayer *target) : Player(player), Target(target) {}

bool TAttack::x1() const { return Unhurt; }
bool TAttack::x2() const { return false; }

void TAttack::z1() {
  // The heading as a plain number in (-pi, pi]; heading 32 (due left) is +pi.
  long double heading = HeadingAngle(Player->Direction);
  if (Player->Direction >= 32) heading = 2 * Pi + heading;
  const double h = static_cast<double>(heading);
  const long double bearing = std::atan2(static_cast<long double>(Target->Y) - Player->Y,
                                         static_cast<long double>(Target->X) - Player->X);
  // Compared without wrapping: across due left the player turns the long way.
  if (bearing < h) {
    Player->TurnLeft();
    TurnedLeft = true;
  } else {
    Player->TurnRight();
    TurnedLeft = false;
  }
  Player->MoveForward();
}

void TAttack::z2() { Player->Fire(); }

void TAttack::Enter(int32_t state) {
  if (state == 0) return;
  z1();
  if (state != 1) z2();
}

void TAttack::HandleEvent(int32_t e) {
  const bool logged = e != TickEvent;
  if (logged) WriteLog(StartLine(Name, State, e));
  int32_t next = NoState;
  switch (State) {
    case 0:
      if (e == 0 && x1() && x2()) next = 1;
      if (e == 0 && x1() && !x2()) next = 2;
      if (e == 0 && !x1()) next = 3;
      break;
    case 1:
      if (x1() && x2()) z1();
      if (x1() && !x2()) next = 2;
      if (!x1()) next = 3;
      if (EndsAttack(e)) next = 0;
      break;
    case 2:
      if (x1() && !x2()) {
        z1();
        z2();
      }
      if (x1() && x2()) next = 1;
      if (!x1()) next = 3;
      if (EndsAttack(e)) next = 0;
      break;
    case 3:
      if (!x1()) {
        z1();
        z2();
      }
      if (EndsAttack(e)) next = 0;
      break;
  }
  if (next != NoState && next != State) {
    if (logged) WriteLog(TransitionLine(Name, State, next));
    State = next;
    Enter(State);
  }
  if (logged) WriteLog(FinishLine(Name, e, State));
}
