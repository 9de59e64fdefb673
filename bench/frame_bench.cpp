// One whole frame as the main window's timer runs it: PlayTick, DrawScene
// into a real Qt back buffer, and the flush that makes the pixels ready for the
// copy to the window (the copy itself needs a window and is not included).
//
// How the missile count stays steady. Missiles end when they reach a wall, an
// edge or an object, so a game left to itself never holds 32 of them for long.
// Here every missile sits at the centre of a free tile, two tiles or more away
// from both players, with its own heading: one 3.7-pixel step never leaves the
// tile nor comes near anything, so each frame does all the work of a missile
// in flight (its step, its wall look-up, its contact scan over every object,
// its ellipse) and none of them ends. Before each frame the missiles are put
// back on their starting points, and the players too; that is 2 stores per
// object, nanoseconds against a frame of tens of microseconds, so it stays in
// the timed region rather than pausing the timer (which would cost more than it
// removes).
//
// The players are in action: the bot looks straight at the human player three
// tiles away, so its Monster automaton is in its attack state and every frame
// it turns, steps and, once its reload time is up, fires. Its shot is taken out
// of the game at the start of the next frame (a delete, also in the timed
// region), so the count of missiles is exactly 0, 8 or 32 plus, every ninth
// frame, the one shot of that frame. log.txt is written in the benchmark's
// temporary directory whenever the rules log something; in this set-up they
// log nothing per frame (the Attack automaton's tick event writes no line).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/start.h"
#include "log/writelog.h"
#include "objects/game.h"
#include "objects/gameobject.h"
#include "objects/missle.h"
#include "objects/player.h"
#include "qt/qtcanvas.h"
#include "world/arena.h"
#include "world/map.h"

namespace {

constexpr uint32_t FrameSeed = 777;

struct TSpot {
  double X, Y;
  int32_t Direction;
};

struct TManagedMissile {
  int Slot;
  int32_t Number;
  TSpot Start;
};

double TileCentre(int i) { return i * TileSize + TileSize / 2.0; }

class TFrameScene {
 public:
  TFrameScene() = default;

  // False with a reason when the map leaves no room for the set-up.
  bool Build(int missiles, std::string &why) {
    StartGame(game_, FrameSeed);
    human_ = game_.PlayerAt(0);
    bot_ = dynamic_cast<TCPUPlayer *>(game_.GameObjectAt(1));
    if (!human_ || !bot_) return why = "the players are not in slots 0 and 1", false;

    // A row with four free tiles side by side: the bot on the first, facing
    // right (heading 0), the human player on the fourth.
    int br = -1, bc = -1;
    for (int r = 0; r < MapRows && br < 0; ++r)
      for (int c = 0; c + 3 < MapCols && br < 0; ++c)
        if (Free(r, c) && Free(r, c + 1) && Free(r, c + 2) && Free(r, c + 3)) br = r, bc = c;
    if (br < 0) return why = "no row with four free tiles", false;
    botSpot_ = {TileCentre(bc), TileCentre(br), 0};
    humanSpot_ = {TileCentre(bc + 3), TileCentre(br), 16};

    auto farFromPlayers = [&](int r, int c) {
      auto far = [&](int pr, int pc) { return std::abs(r - pr) >= 2 || std::abs(c - pc) >= 2; };
      return far(br, bc) && far(br, bc + 3) && !(r == br && c >= bc && c <= bc + 3);
    };
    for (int r = 0; r < MapRows && int(managed_.size()) < missiles; ++r)
      for (int c = 0; c < MapCols && int(managed_.size()) < missiles; ++c) {
        if (!Free(r, c) || !farFromPlayers(r, c)) continue;
        auto *m = new TMissle(game_, human_);  // the registry holds it
        const int32_t heading = int32_t(managed_.size() * 11 % 64);
        managed_.push_back({m->Slot(), m->Number, {TileCentre(c), TileCentre(r), heading}});
        m->Direction = heading;
      }
    if (int(managed_.size()) < missiles) return why = "not enough free tiles for the missiles", false;
    return true;
  }

  // One frame, with the scene put back as it started.
  void Frame() {
    Restore();
    PlayTicks(  // one tick, no key held
        game_, sinks_, game_.Ticks + 1,
        [](unsigned &keys) {
          keys = 0;
          return true;
        },
        [](const TGame &, const TTickError *) {});
    DrawScene(game_, bitmap_.Canvas(), bitmap_.Width(), bitmap_.Height());
    benchmark::DoNotOptimize(bitmap_.Image().constBits());
  }

  // True when the scene is as intended: every missile alive, the bot attacking.
  bool Check(std::string &why) {
    for (const auto &m : managed_)
      if (!Alive(m)) return why = "a missile ended", false;
    if (bot_->State[0] != 2) return why = "the bot is not attacking", false;
    return true;
  }

  int BotShots() const { return botShots_; }

 private:
  bool Free(int r, int c) const { return r >= 0 && r < MapRows && c >= 0 && c < MapCols && !game_.Map(r, c); }

  bool Alive(const TManagedMissile &m) const {
    auto *o = dynamic_cast<TMissle *>(game_.GameObjectAt(m.Slot));
    return o && o->Number == m.Number;
  }

  static void Put(TGameObject *o, const TSpot &s) {
    o->X = s.X;
    o->Y = s.Y;
    o->Direction = s.Direction;
  }

  void Restore() {
    Put(human_, humanSpot_);
    Put(bot_, botSpot_);
    // Slots 0 and 1 are the players, then the managed missiles; anything else
    // is the bot's shot of the last frame.
    const int high = game_.HighestSlot();
    for (int i = 2 + int(managed_.size()); i <= high; ++i)
      if (TGameObject *shot = game_.GameObjectAt(i)) {
        delete shot;  // empties its slot
        ++botShots_;
      }
    for (const auto &m : managed_) {
      TGameObject *o = game_.GameObjectAt(m.Slot);
      o->X = m.Start.X;
      o->Y = m.Start.Y;
    }
  }

  // log.txt in the benchmark's working directory; declared before the game,
  // which may still log while it goes.
  TLogFile log_;
  const TGameSinks sinks_{&log_, nullptr};
  TGame game_;
  TQtBitmap bitmap_{ClientWidth, ClientHeight};
  TPlayer *human_ = nullptr;
  TCPUPlayer *bot_ = nullptr;
  TSpot botSpot_{}, humanSpot_{};
  std::vector<TManagedMissile> managed_;
  int botShots_ = 0;
};

void BM_Frame(benchmark::State &state) {
  TFrameScene scene;
  std::string why;
  if (!scene.Build(int(state.range(0)), why)) return state.SkipWithError(why.c_str());
  for (int i = 0; i < 20; ++i) scene.Frame();  // the bot sees the player and attacks
  if (!scene.Check(why)) return state.SkipWithError(why.c_str());
  const int shotsBefore = scene.BotShots();
  for (auto _ : state) scene.Frame();
  if (!scene.Check(why)) return state.SkipWithError(why.c_str());
  state.counters["missiles"] = double(state.range(0));
  state.counters["bot_shots"] = benchmark::Counter(scene.BotShots() - shotsBefore, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_Frame)->ArgName("missiles")->Arg(0)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
