#pragma once
// The bot: a lime player that senses the other players by nearness (under 60
// pixels) and by a 90-degree view cone, and turns those perceptions and the
// player notifications into events of its Monster automaton.
#include <memory>

#include "bot/monstr.h"
#include "objects/player.h"

// The sensors: another player nearer than 60 pixels is near; one within 45
// degrees (8 heading steps) of the heading, at any distance, is in sight.
constexpr int32_t NearPixels = 60;
constexpr long double NearDistance = NearPixels;
constexpr int32_t HalfCone = 8;

// Shared by every CPU player: the view-cone result last reported (events 3 and
// 5), and the nearness at the end of the last tick.
extern bool EnemyWasVisible;
extern bool EnemyWasNear;
void ResetCPUPlayerGlobals();

class TCPUPlayer : public TPlayer {
 public:
  TCPUPlayer();
  ~TCPUPlayer() override;
  void Tick() override;
  std::string GetName() override;
  void OnKilled() override;
  void OnWounded() override;
  void OnEnemyKilled() override;
  void OnEnemyFired() override;

  bool EnemyNear();
  bool EnemyInSight();

  // A copy with copies of its automata, which drive the copy.
  TGameObject *Copy() const override { return new TCPUPlayer(*this, TUnregistered{}); }
  // Its automata attack another player (the target's copy, in a copy of the game).
  void Retarget(TPlayer *target);

  int32_t Number = 0;
  // None when no human player was registered at creation: such a bot only
  // stands, counts its reload time and checks contacts.
  std::unique_ptr<TMonstr> Monster;

 private:
  TCPUPlayer(const TCPUPlayer &other, TUnregistered unregistered);
  void Event(int32_t e);
};

// The first CPU player in the registry, or nullptr: the bot that the
// watching tools follow.
TCPUPlayer *FirstBot();
