#include "objects/missle.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "objects/player.h"
#include "base/checked.h"
#include "base/geometry.h"
#include "base/rounding.h"

namespace {
constexpr long double HalfLaunch = 5.8L;  // the launch distance 11.6 is 5.8 twice
constexpr long double FlightStep = 3.7L;
}  // namespace

TMissle::TMissle(TGame &game, TPlayer *shooter) : TGameObject(game), Shooter(shooter->Slot()) {
  Radius = MissileRadius;
  Number = game.NextNumber;
  Inc(game.NextNumber);
  Direction = shooter->Direction;
  X = shooter->X + HeadingCos(Direction) * HalfLaunch * 2;
  Y = shooter->Y + HeadingSin(Direction) * HalfLaunch * 2;
  EnterInOrder(game.missiles_, this);
}

TMissle::TMissle(const TMissle &other, TGame &into)
    : TGameObject(other, into), Number(other.Number), Shooter(other.Shooter) {
  EnterInOrder(into.missiles_, this);
}

TMissle::~TMissle() { Leave(Game().missiles_, this); }

TGameObject *TMissle::FirstTouchedByWalk() const {
  TGameObject *touched = nullptr;
  Game().ForEachObject([&](TGameObject *o) {
    if (o == this) return false;
    const int32_t reach = CheckedAdd(o->Radius, Radius);
    if (DistanceAbove(X, Y, o->X, o->Y, reach)) return false;
    touched = o;
    return true;
  });
  return touched;
}

namespace {

// Whether the object at (ox, oy) lies beyond reach of (x, y), as
// DistanceAbove says: first by the box it tests first (farther than reach + 1
// along an axis), written out here so that the scan's common answer costs two
// comparisons.
inline bool Beyond(double x, double y, double ox, double oy, int32_t reach) {
  if (reach > 0) {
    const double box = reach + 1.0;
    if (std::fabs(x - ox) > box || std::fabs(y - oy) > box) return true;
  }
  return DistanceAbove(x, y, ox, oy, reach);
}

}  // namespace

TGameObject *TMissle::FirstTouched() const {
  const TGame &game = Game();
  if (!game.OnlyPlayersAndMissiles()) [[unlikely]]
    return FirstTouchedByWalk();
  // A reach that the walk's checked sum would refuse: the walk says where.
  const double x = X, y = Y;
  const int32_t radius = Radius;
  TGameObject *touched = nullptr;
  for (TPlayer *p : game.Players()) {
    int32_t reach;
    if (__builtin_add_overflow(p->Radius, radius, &reach)) [[unlikely]]
      return FirstTouchedByWalk();
    if (!Beyond(x, y, p->X, p->Y, reach)) {
      touched = p;
      break;
    }
  }
  // A missile in a slot before the player touched comes first.
  const int before = touched ? touched->Slot() : INT_MAX;
  for (TMissle *m : game.Missiles()) {
    if (m->Slot() > before) break;
    if (m == this) continue;
    int32_t reach;
    if (__builtin_add_overflow(m->Radius, radius, &reach)) [[unlikely]]
      return FirstTouchedByWalk();
    if (!Beyond(x, y, m->X, m->Y, reach)) return m;
  }
  return touched;
}

std::string TMissle::GetName() const {
  std::string name;
  AppendName(name);
  return name;
}

void TMissle::AppendName(std::string &out) const {
  out += "Снаряд";
  AppendNumber(out, Number);
}

void TMissle::Tick() {
  X = X + StepCos<FlightStep>(Direction);
  Y = Y + StepSin<FlightStep>(Direction);
  if (X < 0 || Y < 0) {
    Missed();
    delete this;  // gone across the top or left edge, silently
    return;
  }
  if (Game().Map(TileOf(Round(Y)), TileOf(Round(X)))) {
    if (Game().Logging()) {
      std::string &line = Game().MessageBuffer();
      line += "Снаряд \"";
      AppendName(line);
      line += "\" уничтожен: столкновение со стеной";
      Game().WriteLog(line);
    }
    Missed();
    delete this;
    return;
  }
  TGameObject *o = FirstTouched();
  if (!o) return;
  // Both names are taken before anything is freed or hit.
  if (Game().Logging()) {
    std::string &line = Game().MessageBuffer();
    line += "Снаряд \"";
    AppendName(line);
    line += "\" уничтожен: столкновение с объектом (\"";
    o->AppendName(line);
    line += "\")";
    Game().WriteLog(line);
  }
  if (TPlayer *player = o->AsPlayer()) {
    player->Hit({Number, Shooter});
    // The shooter hears of it after everything the hit did, before the
    // missile is gone; a missile that strikes its own shooter tells nobody.
    if (player->Slot() != Shooter)
      if (TPlayer *shooter = Game().PlayerAt(Shooter)) shooter->OnMissileStruck(Number);
  } else {
    delete o;  // another missile
  }
  delete this;  // nothing of this missile is touched again
}

void TMissle::Missed() {
  if (TPlayer *shooter = Game().PlayerAt(Shooter)) shooter->OnMissileMissed(Number);
}

bool MissileWouldStrike(const TMap &map, double x, double y, int32_t direction, double tx, double ty,
                        int32_t targetRadius) {
  const int32_t reach = CheckedAdd(targetRadius, MissileRadius);
  double mx = x + HeadingCos(direction) * HalfLaunch * 2;
  double my = y + HeadingSin(direction) * HalfLaunch * 2;
  const long double dx = StepCos<FlightStep>(direction), dy = StepSin<FlightStep>(direction);
  // The ring of walls around the arena ends every flight.
  for (;;) {
    mx = mx + dx;
    my = my + dy;
    if (mx < 0 || my < 0) return false;
    if (map(TileOf(Round(my)), TileOf(Round(mx)))) return false;
    if (!DistanceAbove(mx, my, tx, ty, reach)) return true;
  }
}

void TMissle::Draw(TCanvas &canvas) {
  canvas.SetPenColor(clBlack);
  canvas.SetBrushColor(clBlack);
  const int cx = Round(X);
  const int cy = Round(Y);
  canvas.Ellipse(CheckedSub(cx, 3), CheckedSub(cy, 3), CheckedAdd(cx, 3), CheckedAdd(cy, 3));
}

void TMissle::Describe(TDescription &d) const {
  d.Class = "missile";
  TGameObject::Describe(d);
  d.Add({TFact::Serial, 0, "number", 0, Number});
}
