#include "objects/player.h"

#include <cmath>
#include <string>
#include <string_view>

#include "objects/missle.h"
#include "base/checked.h"
#include "base/geometry.h"
#include "base/random.h"
#include "base/rounding.h"

namespace {

constexpr long double StepLength = 2.1L;
constexpr long double MarkLength = 12.0L;  // life marks and barrel
constexpr int BodyHalf = 6;
constexpr int FullLives = 4;
constexpr int DirectionCount = 64;

// The pixel at distance len along heading value h from the player's centre.
void LineAlong(TCanvas &canvas, const TPlayer &p, int cx, int cy, int32_t h, long double len) {
  canvas.MoveTo(cx, cy);
  canvas.LineTo(Round(p.X + len * HeadingCos(h)), Round(p.Y + len * HeadingSin(h)));
}

// The player's name in quotes, then what happened to it, written to the log.
void WritePlayerLine(const TPlayer &p, std::string_view what) {
  std::string &line = p.Game().MessageBuffer();
  line += "Игрок \"";
  p.AppendName(line);
  line += '"';
  line += what;
  p.Game().WriteLog(line);
}

}  // namespace

void TPlayer::Draw(TCanvas &canvas) {
  const int cx = Round(X);
  const int cy = Round(Y);
  canvas.SetPenColor(clWhite);
  canvas.SetPenWidth(2);
  // One pair of marks per life left, mirrored about the heading: life 1 at 8 heading steps to each
  // side, life 4 at 23.
  for (int32_t i = 1; i <= Lives; ++i) {
    const int32_t spread = CheckedAdd(CheckedMul(5, i), 3);
    LineAlong(canvas, *this, cx, cy, CheckedSub(Direction, spread), MarkLength);
    LineAlong(canvas, *this, cx, cy, CheckedAdd(Direction, spread), MarkLength);
  }
  canvas.SetPenColor(Color);
  canvas.SetBrushColor(Color);
  // Drawn over the marks, which start at the centre, so only their outer part stays visible.
  canvas.Ellipse(CheckedSub(cx, BodyHalf), CheckedSub(cy, BodyHalf), CheckedAdd(cx, BodyHalf),
                 CheckedAdd(cy, BodyHalf));
  canvas.SetPenWidth(3);
  LineAlong(canvas, *this, cx, cy, Direction, MarkLength);
}

void TPlayer::Describe(TDescription &d) const {
  d.Class = "human";
  TGameObject::Describe(d);
  d.Add({TFact::Lives, 0, "lives", 0, Lives});
  d.Add({TFact::Reload, 0, "reload count", 0, ReloadCount});
  d.Add({TFact::Turn, 0, "turn count", 0, TurnCount});
}

void TPlayer::PlaceAtRandom() {
  Lives = FullLives;
  int32_t x, y;
  // Repeats until the drawn tile is not a wall, so the map must have a free one.
  do {
    x = Game().Random(ClientWidth);
    y = Game().Random(ClientHeight);
    Direction = Game().Random(16);
  } while (Game().Map(TileOf(y), TileOf(x)));
  X = x;
  Y = y;
}

void TPlayer::TurnLeft() { Direction = CheckedAdd(Direction, 1) % DirectionCount; }

// Adding 64 first keeps the remainder from going negative: 0 becomes 63, not -1.
void TPlayer::TurnRight() { Direction = CheckedSub(CheckedAdd(Direction, DirectionCount), 1) % DirectionCount; }

namespace {

// Where one step forward would take the player's centre, and whether a wall
// refuses it there; inlined into MoveForward, which runs every tick.
inline TPlayer::TStep StepOf(const TPlayer &p) {
  double nx = p.X + StepCos<StepLength>(p.Direction);
  double ny = p.Y + StepSin<StepLength>(p.Direction);
  // The left and top border walls are never met: the centre stops just inside.
  if (nx < 0) nx = 0.01;
  if (ny < 0) ny = 0.01;
  return {nx, ny, p.Game().Map(TileOf(Round(ny)), TileOf(Round(nx)))};
}

}  // namespace

TPlayer::TStep TPlayer::NextStep() const { return StepOf(*this); }

void TPlayer::MoveForward() {
  const TStep step = StepOf(*this);
  if (step.Blocked) {
    if (Game().Logging()) WritePlayerLine(*this, " столкнулся со стеной");
    return;
  }
  X = step.X;
  Y = step.Y;
}

void TPlayer::Fire() {
  if (ReloadCount < ReloadTicks) return;
  const TMissle *missile = new TMissle(Game(), this);  // the registry holds it
  ReloadCount = 0;
  Game().Tell(TPlayEvent{TPlayEvent::Shot, Slot(), missile->Number});
  ForEachOtherPlayer(this, [](TPlayer *p) { p->OnEnemyFired(); });
}

void TPlayer::Hit(const THitCause &cause) {
  Dec(Lives);
  if (Lives > 0) {
    Game().Tell(TPlayEvent{TPlayEvent::Wounded, Slot(), Lives, cause.Missile, cause.By});
    OnWounded();
    if (Game().Logging()) WritePlayerLine(*this, " был ранен");
    return;
  }
  Game().Tell(TPlayEvent{TPlayEvent::Killed, Slot(), 0, cause.Missile, cause.By});
  OnKilled();
  if (Game().Logging()) WritePlayerLine(*this, " был убит и восстановлен на новом месте");
  ForEachOtherPlayer(this, [](TPlayer *p) { p->OnEnemyKilled(); });
  PlaceAtRandom();
}

void TPlayer::CheckContacts() {
  ForEachOtherPlayer(this, [this](TPlayer *p) {
    // Measured from this player's position as it is now: a kill in an earlier
    // contact of the same walk has moved it.
    const int32_t reach = CheckedMul(2, Radius);
    if (DistanceAtMost(X, Y, p->X, p->Y, reach)) {
      Hit({-1, p->Slot()});
      p->Hit({-1, Slot()});
    }
  });
}
