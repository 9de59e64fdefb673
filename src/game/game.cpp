/*
 * Fills, frees and resets the globals that make up a game; StartGame has keys, generator, buffer
 * and map ready before it creates the two players.
 */
#include "game/game.h"

#include "world/buffer.h"
#include "world/keys.h"
#include "world/map.h"
#include "bot/attack.h"
#include "bot/cpuplayer.h"
#include "log/writelog.h"
#include "objects/gameobject.h"
#include "objects/humanplayer.h"
#include "base/random.h"

void StartGame(uint32_t seed, std::unique_ptr<TBitmap> buffer) {
  ClearKeys();
  Randomize(seed);
  Buffer = std::move(buffer);
  BuildMap();
  // The registry holds them; nobody else keeps the references.
  new THumanPlayer();
  new TCPUPlayer();
}

void CloseGame() {
  Buffer.reset();
  FreeAllObjects();
}

// Unlike CloseGame, this also clears the keys, the map and the log settings.
void ResetGame() {
  Buffer.reset();
  ResetRegistry();
  ResetCPUPlayerGlobals();
  Unhurt = true;
  ClearKeys();
  Map.Fill(false);
  ResetLog();
}
