#pragma once
// A human player and a bot on a known arena: the ring of walls and nothing
// else, the generator seeded with 1, the human player in slot 0 and the bot in
// slot 1, as a game starts them.
#include <functional>
#include <string>
#include <vector>

#include "bot/cpuplayer.h"
#include "game_fixture.h"
#include "objects/humanplayer.h"

class TDuelTest : public TGameTest {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override {
    TGameTest::SetUp();
    OpenArena(game);
    game.Randomize(1);
    human = new THumanPlayer(game);
    bot = new TCPUPlayer(game);
  }

  // Puts an object at (x, y) with the heading.
  static void Put(TGameObject *o, double x, double y, int32_t direction = 0) {
    o->X = x;
    o->Y = y;
    o->Direction = direction;
  }

  // The bot at (200, 100) heading right, the human player far below it at
  // (200, 350): out of the view cone and not near.
  void Apart() {
    Put(bot, 200, 100, 0);
    Put(human, 200, 350);
  }

  // The messages written while f runs.
  Lines During(const std::function<void()> &f) {
    const size_t mark = Messages().size();
    f();
    const Lines all = Messages();
    return Lines(all.begin() + static_cast<long>(mark), all.end());
  }

  THumanPlayer *human = nullptr;
  TCPUPlayer *bot = nullptr;
};
