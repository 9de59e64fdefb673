#include "bot/cpuplayer.h"

#include <cmath>

#include "objects/humanplayer.h"
#include "base/checked.h"
#include "base/geometry.h"

bool EnemyWasVisible = false;
bool EnemyWasNear = false;

void ResetCPUPlayerGlobals() {
  EnemyWasVisible = false;
  EnemyWasNear = false;
}

TCPUPlayer::TCPUPlayer() {
  Number = NextNumber;
  Inc(NextNumber);
  Radius = 6;
  Color = clLime;
  PlaceAtRandom();
  ForEachObject([this](TGameObject *o) {
    auto *human = dynamic_cast<THumanPlayer *>(o);
    if (human == nullptr) return false;
    Monster = std::make_unique<TMonstr>(this, human);
    return true;
  });
  TurnCount = 0;
}

TCPUPlayer::TCPUPlayer(const TCPUPlayer &other, TUnregistered unregistered)
    : TPlayer(other, unregistered), Number(other.Number) {
  if (!other.Monster) return;
  Monster = std::make_unique<TMonstr>(*other.Monster);
  Monster->Player = this;
  Monster->Attack->Player = this;
}

TCPUPlayer::~TCPUPlayer() = default;

void TCPUPlayer::Retarget(TPlayer *target) {
  if (!Monster) return;
  Monster->Target = target;
  Monster->Attack->Target = target;
}

std::string TCPUPlayer::GetName() { return "Бот" + std::to_string(Number); }

void TCPUPlayer::Event(int32_t e) {
  if (Monster) Monster->HandleEvent(e);
}

bool TCPUPlayer::EnemyNear() {
  bool near = false;
  ForEachOtherPlayer(this, [&](TPlayer *p) {
    near = ClippedDistance(p->X, p->Y, X, Y, NearPixels) < NearDistance;
    return near;
  });
  return near;
}

bool TCPUPlayer::EnemyInSight() {
  const int32_t h1 = CheckedSub(Direction, HalfCone);
  const int32_t h2 = CheckedAdd(Direction, HalfCone);
  const long double cos1 = HeadingCos(h1), sin1 = HeadingSin(h1);
  const long double cos2 = HeadingCos(h2), sin2 = HeadingSin(h2);
  // Each edge is the line through the bot's centre: s > 0 on the cone's side.
  const long double c1 = -cos1 * X - sin1 * Y;
  const long double c2 = -cos2 * X - sin2 * Y;
  bool seen = false;
  ForEachOtherPlayer(this, [&](TPlayer *p) {
    const long double s1 = cos1 * p->X + sin1 * p->Y + c1;
    const long double s2 = cos2 * p->X + sin2 * p->Y + c2;
    seen = s1 > 0 && s2 > 0;
    return seen;
  });
  return seen;
}

void TCPUPlayer::Tick() {
  if (Monster && Monster->State == 2) Monster->Attack->HandleEvent(TickEvent);
  if (TurnCount > 0) {
    if (Monster && Monster->Attack->TurnedLeft)
      TurnLeft();
    else
      TurnRight();
    Dec(TurnCount);
  }
  Inc(ReloadCount);
  // Each sensor is asked afresh where it is named: events may move the bot.
  if (EnemyInSight() && !EnemyWasVisible) {
    TurnCount = 0;
    EnemyWasVisible = true;
    Event(3);
  } else if (!EnemyInSight() && EnemyWasVisible) {
    EnemyWasVisible = false;
    Event(5);
  }
  if (EnemyNear() && !EnemyInSight() && !EnemyWasNear) Event(1);
  EnemyWasNear = EnemyNear();
  CheckContacts();
}

void TCPUPlayer::OnKilled() {
  Event(7);
  ResetCPUPlayerGlobals();
}

void TCPUPlayer::OnWounded() { Event(2); }

void TCPUPlayer::OnEnemyKilled() {
  Event(6);
  ResetCPUPlayerGlobals();
}

void TCPUPlayer::OnEnemyFired() { Event(1); }

TCPUPlayer *FirstBot() {
  TCPUPlayer *bot = nullptr;
  ForEachObject([&](TGameObject *o) {
    bot = dynamic_cast<TCPUPlayer *>(o);
    return bot != nullptr;
  });
  return bot;
}
