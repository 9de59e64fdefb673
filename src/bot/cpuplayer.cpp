#include "bot/cpuplayer.h"

#include <bit>
#include <cmath>

#include "base/checked.h"
#include "base/geometry.h"
#include "bot/automaton_log.h"
#include "bot/builtin.h"
#include "objects/missle.h"
#include "bot/dispatch.h"
#include "objects/humanplayer.h"

TCPUPlayer::TCPUPlayer(TGame &game, std::shared_ptr<const TBotRules> bot)
    : TPlayer(game),
      bot_(bot ? std::move(bot) : BuiltinBotShared()),
      topStarts_(!bot_->Automata.empty() && NamesEvent(bot_->Automata[0], StartEvent)),
      topTicks_(!bot_->Automata.empty() && NamesEvent(bot_->Automata[0], TickEvent)),
      topStruck_(!bot_->Automata.empty() && NamesEvent(bot_->Automata[0], MissileStruckEvent)),
      topMissed_(!bot_->Automata.empty() && NamesEvent(bot_->Automata[0], MissileMissedEvent)),
      counts_(CountsTicks(*bot_)),
      dispatch_(bot_->Dispatch ? std::shared_ptr<const TBotDispatch>(bot_, bot_->Dispatch) : CompileDispatch(*bot_)) {
  Number = game.NextNumber;
  Inc(game.NextNumber);
  Radius = 6;
  Color = clLime;
  PlaceAtRandom();
  game.ForEachObject([this](TGameObject *o) {
    if (dynamic_cast<THumanPlayer *>(o) == nullptr) return false;
    Target = o->Slot();
    return true;
  });
  TurnCount = 0;
}

TCPUPlayer::TCPUPlayer(const TCPUPlayer &other, TGame &into)
    : TPlayer(other, into),
      Number(other.Number),
      Target(other.Target),
      State(other.State),
      InState(other.InState),
      Unhurt(other.Unhurt),
      EnemyWasVisible(other.EnemyWasVisible),
      EnemyWasNear(other.EnemyWasNear),
      TurnedLeft(other.TurnedLeft),
      LogPrefix(other.LogPrefix),
      bot_(other.bot_),
      topStarts_(other.topStarts_),
      topTicks_(other.topTicks_),
      topStruck_(other.topStruck_),
      topMissed_(other.topMissed_),
      counts_(other.counts_),
      dispatch_(other.dispatch_) {}

TCPUPlayer::~TCPUPlayer() = default;

void TCPUPlayer::Describe(TDescription &d) const {
  TPlayer::Describe(d);
  d.Class = "cpu";
  d.Add({TFact::Serial, 0, "number", 0, Number});
  // A bot without an enemy runs no automaton: its states say nothing.
  if (Target >= 0)
    for (size_t a = 0; a < bot_->Automata.size(); ++a)
      d.Add({TFact::Automaton, static_cast<uint8_t>(a), bot_->Automata[a].Title, 0, State[a]});
  d.Add({TFact::Memory, 0, "Unhurt", 0, Unhurt});
  d.Add({TFact::Memory, 1, "EnemyWasVisible", 0, EnemyWasVisible});
  d.Add({TFact::Memory, 2, "EnemyWasNear", 0, EnemyWasNear});
  d.Add({TFact::Memory, 3, "TurnedLeft", 0, TurnedLeft});
  // The counts are the memory only of a bot that reads them.
  if (counts_)
    for (size_t a = 0; a < bot_->Automata.size(); ++a)
      d.Add({TFact::InState, static_cast<uint8_t>(a), bot_->Automata[a].Title, 0, InState[a]});
}

std::string TCPUPlayer::GetName() const {
  std::string name;
  AppendName(name);
  return name;
}

void TCPUPlayer::AppendName(std::string &out) const {
  out += "Бот";
  AppendNumber(out, Number);
}

namespace {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
double Value(uint64_t bits) { return std::bit_cast<double>(bits); }

// The view cone of a bot at (x0, y0) with this heading: its edges are the
// lines through the centre along the headings HalfCone either side, and a
// point is in sight on the cone's side of both (s > 0, in long double). Each
// side is first told in double (HeadingLineSideFast); only a point too near
// an edge for that takes the long double formula.
class TCone {
 public:
  TCone(double x0, double y0, int32_t direction)
      : x0_(x0), y0_(y0), h1_(CheckedSub(direction, HalfCone)), h2_(CheckedAdd(direction, HalfCone)) {}
  bool Sees(double x, double y) {
    const int side1 = HeadingLineSideFast(x0_, y0_, h1_, x, y);
    if (side1 < 0) return false;
    const int side2 = HeadingLineSideFast(x0_, y0_, h2_, x, y);
    if (side2 < 0) return false;
    if (side1 > 0 && side2 > 0) return true;
    return SeesExactly(x, y);
  }
  // The formula itself.
  bool SeesExactly(double x, double y) {
    if (!exact_) {
      cos1_ = HeadingCos(h1_), sin1_ = HeadingSin(h1_);
      cos2_ = HeadingCos(h2_), sin2_ = HeadingSin(h2_);
      c1_ = -cos1_ * x0_ - sin1_ * y0_;
      c2_ = -cos2_ * x0_ - sin2_ * y0_;
      exact_ = true;
    }
    const long double s1 = cos1_ * x + sin1_ * y + c1_;
    const long double s2 = cos2_ * x + sin2_ * y + c2_;
    return s1 > 0 && s2 > 0;
  }

 private:
  double x0_, y0_;
  int32_t h1_, h2_;
  bool exact_ = false;
  long double cos1_ = 0, sin1_ = 0, cos2_ = 0, sin2_ = 0, c1_ = 0, c2_ = 0;
};

}  // namespace

bool TCPUPlayer::Refresh() const {
  TSenseMemo &m = memo_;
  const TGame &game = Game();
  if (m.Game != &game || m.PlayerChanges != game.PlayerChanges()) {
    // Who the other players are, in slot order.
    m.Game = nullptr;
    int n = 0;
    bool fits = true;
    ForEachOtherPlayer(this, [&](TPlayer *p) {
      if (n == TSenseMemo::MaxOthers) {
        fits = false;
        return true;
      }
      m.Other[n++] = p;
      return false;
    });
    if (!fits) return false;
    m.Game = &game;
    m.PlayerChanges = game.PlayerChanges();
    m.Others = n;
    for (int i = 0; i < n; ++i) m.OtherX[i] = Bits(m.Other[i]->X), m.OtherY[i] = Bits(m.Other[i]->Y);
    m.X = Bits(X);
    m.Y = Bits(Y);
    m.Direction = Direction;
    m.Sight = m.Near = -1;
    return true;
  }
  bool moved = m.X != Bits(X) || m.Y != Bits(Y);
  for (int i = 0; i < m.Others; ++i) {
    const uint64_t x = Bits(m.Other[i]->X), y = Bits(m.Other[i]->Y);
    if (x != m.OtherX[i] || y != m.OtherY[i]) {
      moved = true;
      m.OtherX[i] = x;
      m.OtherY[i] = y;
    }
  }
  if (moved) {
    m.X = Bits(X);
    m.Y = Bits(Y);
    m.Sight = m.Near = -1;
  }
  if (m.Direction != Direction) {
    m.Direction = Direction;
    m.Sight = -1;
  }
  return true;
}

bool TCPUPlayer::NearFromMemo() const {
  for (int i = 0; i < memo_.Others; ++i)
    if (DistanceBelow(Value(memo_.OtherX[i]), Value(memo_.OtherY[i]), X, Y, NearPixels)) return true;
  return false;
}

bool TCPUPlayer::SightFromMemo() const {
  TCone cone(X, Y, Direction);
  for (int i = 0; i < memo_.Others; ++i)
    if (cone.Sees(Value(memo_.OtherX[i]), Value(memo_.OtherY[i]))) return true;
  return false;
}

bool TCPUPlayer::NearByWalk() const {
  bool near = false;
  ForEachOtherPlayer(this, [&](TPlayer *p) {
    near = DistanceBelow(p->X, p->Y, X, Y, NearPixels);
    return near;
  });
  return near;
}

bool TCPUPlayer::SightByWalk() const {
  TCone cone(X, Y, Direction);
  bool seen = false;
  ForEachOtherPlayer(this, [&](TPlayer *p) {
    seen = cone.Sees(p->X, p->Y);
    return seen;
  });
  return seen;
}

bool TCPUPlayer::EnemyNear() const {
  if (!Refresh()) return NearByWalk();
  if (memo_.Near < 0) memo_.Near = NearFromMemo();
  return memo_.Near != 0;
}

bool TCPUPlayer::EnemyInSight() const {
  if (!Refresh()) return SightByWalk();
  if (memo_.Sight < 0) memo_.Sight = SightFromMemo();
  return memo_.Sight != 0;
}

bool TCPUPlayer::EnemyLeft() const {
  const TPlayer *enemy = Game().PlayerAt(Target);
  return enemy != nullptr && HeadingCrossSign(X, Y, Direction, enemy->X, enemy->Y) < 0;
}

bool TCPUPlayer::EnemyRight() const {
  const TPlayer *enemy = Game().PlayerAt(Target);
  return enemy != nullptr && HeadingCrossSign(X, Y, Direction, enemy->X, enemy->Y) > 0;
}

bool TCPUPlayer::ClearShot() const {
  const TPlayer *enemy = Game().PlayerAt(Target);
  if (enemy == nullptr) return false;
  TShotMemo &m = shot_;
  const TGame &game = Game();
  if (m.Game != &game || m.X != Bits(X) || m.Y != Bits(Y) || m.Direction != Direction || m.EnemyX != Bits(enemy->X) ||
      m.EnemyY != Bits(enemy->Y) || m.EnemyRadius != enemy->Radius) {
    m.Clear = MissileWouldStrike(game.Map, X, Y, Direction, enemy->X, enemy->Y, enemy->Radius);
    m.Game = &game;
    m.X = Bits(X);
    m.Y = Bits(Y);
    m.Direction = Direction;
    m.EnemyX = Bits(enemy->X);
    m.EnemyY = Bits(enemy->Y);
    m.EnemyRadius = enemy->Radius;
  }
  return m.Clear;
}

void TCPUPlayer::Tick() {
  // Each automaton has been a tick longer in its state, before anything else.
  if (counts_)
    for (size_t a = 0; a < bot_->Automata.size(); ++a)
      if (InState[a] < INT32_MAX) ++InState[a];
  // The tick event, first thing: to the top automaton when its rules name
  // e1024, then to the automaton nested in the state it is in after that.
  if (Target >= 0) {
    if (topTicks_) HandleEvent(0, TickEvent);
    if (const int32_t nested = NestedIn(*bot_, 0, State[0]); nested >= 0) HandleEvent(nested, TickEvent);
  }
  if (TurnCount > 0) {
    if (TurnedLeft)
      TurnLeft();
    else
      TurnRight();
    Dec(TurnCount);
  }
  Inc(ReloadCount);
  // Each sensor is asked afresh where it is named once an event has run
  // since it was last asked (events may move the bot); before that, what it
  // said still holds.
  const bool sight = EnemyInSight();
  bool raised = false;
  if (sight && !EnemyWasVisible) {
    TurnCount = 0;
    EnemyWasVisible = true;
    Event(EnemyInSightEvent);
    raised = true;
  } else if (!sight && EnemyWasVisible) {
    EnemyWasVisible = false;
    Event(EnemyOutOfSightEvent);
    raised = true;
  }
  const bool near = EnemyNear();
  bool fired = false;
  if (near && !(raised ? EnemyInSight() : sight) && !EnemyWasNear) {
    Event(EnemyFiredEvent);
    fired = true;
  }
  EnemyWasNear = fired ? EnemyNear() : near;
  CheckContacts();
}

void TCPUPlayer::Start() {
  if (Starts()) HandleEvent(0, StartEvent);
}

void TCPUPlayer::Event(int32_t e) {
  if (Target >= 0) HandleEvent(0, e);
}

// With the memories cleared, an enemy still in the cone raises event 3 again on the next tick. The
// Monster rules return to state 0 on events 6 and 7 and would otherwise wait there with the enemy
// in view.
void TCPUPlayer::ForgetSensors() {
  EnemyWasVisible = false;
  EnemyWasNear = false;
}

void TCPUPlayer::OnKilled() {
  Event(KilledEvent);
  ForgetSensors();
}

void TCPUPlayer::OnWounded() { Event(WoundedEvent); }

void TCPUPlayer::OnEnemyKilled() {
  Event(EnemyKilledEvent);
  ForgetSensors();
}

void TCPUPlayer::OnEnemyFired() { Event(EnemyFiredEvent); }

void TCPUPlayer::OnMissileStruck(int32_t missile) {
  if (!topStruck_ || Target < 0) return;
  Game().Tell(TPlayEvent{TPlayEvent::Struck, Slot(), missile});
  Event(MissileStruckEvent);
}

void TCPUPlayer::OnMissileMissed(int32_t missile) {
  if (!topMissed_ || Target < 0) return;
  Game().Tell(TPlayEvent{TPlayEvent::Missed, Slot(), missile});
  Event(MissileMissedEvent);
}

// The value of input xn of automaton a, whose rules these are.
[[gnu::always_inline]] inline bool TCPUPlayer::ReadInput(int a, const TAutomatonRules &rules, int n) const {
  switch (rules.Inputs[static_cast<size_t>(n)]) {
    case TSource::Unhurt: return Unhurt;
    case TSource::EnemyInSight: return EnemyInSight();
    case TSource::EnemyNear: return EnemyNear();
    case TSource::Reloaded: return ReloadCount >= ReloadTicks;
    case TSource::Turning: return TurnCount > 0;
    case TSource::Blocked: return NextStep().Blocked;
    case TSource::True: return true;
    case TSource::EnemyLeft: return EnemyLeft();
    case TSource::EnemyRight: return EnemyRight();
    case TSource::ClearShot: return ClearShot();
    case TSource::After: return InState[static_cast<size_t>(a)] >= rules.After[static_cast<size_t>(n)];
    case TSource::Unbound:
    case TSource::False: break;
  }
  return false;
}

bool TCPUPlayer::Input(int a, int n) const { return ReadInput(a, bot_->Automata[static_cast<size_t>(a)], n); }

// Inlined into HandleEvent, where every rule with a guard asks it.
[[gnu::always_inline]] inline bool TCPUPlayer::Holds(int a, const TAutomatonRules &rules, const TCompiledRule &rule,
                                                     TInputsRead &read) const {
  // Some term whose every input has the value it wants; the inputs of a term
  // are tested in the order of their numbers. An input already read since
  // the last action ran is known (nothing has changed it since); any other
  // is read where a test comes to it, and then known.
  if ((rule.Reads & ~read.Known) == 0) {
    for (const TTerm &term : rule.Guard)
      if (((read.Values ^ term.Want) & term.Mask) == 0) return true;
    return false;
  }
  for (const TTerm &term : rule.Guard) {
    unsigned left = term.Mask;  // the inputs still to test, x1 in bit 0
    for (; left != 0; left &= left - 1) {
      const unsigned bit = left & (0u - left);
      if ((read.Known & bit) == 0) {
        if (ReadInput(a, rules, std::countr_zero(bit) + 1)) read.Values |= bit;
        read.Known |= bit;
      }
      if (((read.Values ^ term.Want) & bit) != 0) break;
    }
    if (left == 0) return true;
  }
  return false;
}

// One of the automata's lines, after the bot's prefix, built in the game's
// message buffer and written.
template <typename F>
void TCPUPlayer::WriteLine(F &&append) const {
  std::string &line = Game().MessageBuffer();
  line += LogPrefix;
  append(line);
  Game().WriteLog(line);
}

void TCPUPlayer::HandleEvent(int a, int32_t e) {
  const TAutomatonRules &rules = bot_->Automata[static_cast<size_t>(a)];
  const TCompiledAutomaton &automaton = dispatch_->Automata[static_cast<size_t>(a)];
  int32_t &state = State[static_cast<size_t>(a)];
  // The tick event writes no line, and a game that says nothing builds none.
  const bool logged = e != TickEvent && Game().Logging();
  // Who is told of the rules that apply: nobody, unless F5 asks why.
  TRuleWatcher *const told = Game().Sinks().Rules;
  const std::string_view name = rules.Name;
  if (logged) WriteLine([&](std::string &line) { AppendStartLine(line, name, state, e); });
  const int32_t nests = automaton.States[static_cast<size_t>(state)].Nests;
  int32_t next = NoState;
  int chosen = -1;
  TInputsRead read;
  for (const uint32_t index : automaton.RulesFor(state, e)) {
    const TCompiledRule &rule = automaton.Rules[index];
    if (!rule.Guard.empty() && !Holds(a, rules, rule, read)) continue;
    if (told) [[unlikely]]
      told->Applied(TRuleRun{Slot(), a, state, rule.Rule, e});
    if (rule.Actions.Count != 0) {
      Run(automaton.OpsOf(rule.Actions), e, nests);
      read = {};  // the actions may have changed any input
    }
    if (rule.Next != NoState) {
      next = rule.Next;
      chosen = rule.Rule;
    }
  }
  if (next != NoState && next != state) {
    if (logged) WriteLine([&](std::string &line) { AppendTransitionLine(line, name, state, next); });
    const int32_t from = state;
    state = next;
    InState[static_cast<size_t>(a)] = 0;
    Game().Tell(TTransition{Slot(), a, from, next, e, chosen});
    const TCompiledState &entered = automaton.States[static_cast<size_t>(next)];
    if (told) [[unlikely]]
      told->Applied(TRuleRun{Slot(), a, next, TRuleRun::Entry, e});
    Run(automaton.OpsOf(entered.Entry), e, entered.Nests);
  }
  if (logged) WriteLine([&](std::string &line) { AppendFinishLine(line, name, e, state); });
}

void TCPUPlayer::Run(std::span<const TOp> ops, int32_t e, int32_t nested) {
  for (const TOp &op : ops) switch (op.Kind) {
      case TOp::Primitive: Do(op.What); break;
      case TOp::Pass: HandleEvent(nested, e); break;
      case TOp::Start: HandleEvent(nested, StartEvent); break;
    }
}

void TCPUPlayer::Do(TPrimitive p) {
  switch (p) {
    case TPrimitive::LookAround: TurnCount = LookAroundTicks; break;
    case TPrimitive::SetUnhurt: Unhurt = true; break;
    case TPrimitive::ClearUnhurt: Unhurt = false; break;
    case TPrimitive::Steer: Steer(); break;
    case TPrimitive::TurnLeft:
      TPlayer::TurnLeft();
      TurnedLeft = true;
      break;
    case TPrimitive::TurnRight:
      TPlayer::TurnRight();
      TurnedLeft = false;
      break;
    case TPrimitive::Step: MoveForward(); break;
    case TPrimitive::Fire: Fire(); break;
  }
}

void TCPUPlayer::Steer() {
  const TPlayer *target = Game().PlayerAt(Target);
  if (!target) return;
  // The bearing atan2l(dy, dx) against the heading as a plain number in
  // (-pi, pi] (heading 32, due left, is +pi; base/geometry.h), compared
  // without wrapping: across due left the bot turns the long way.
  if (BearingBelowHeading(X, Y, target->X, target->Y, Direction)) {
    TurnLeft();
    TurnedLeft = true;
  } else {
    TurnRight();
    TurnedLeft = false;
  }
}

TCPUPlayer *BotAt(const TGame &game, int slot) {
  if (slot < 0 || slot > game.HighestSlot()) return nullptr;
  // An empty slot also gives nullptr, since dynamic_cast of a null pointer is null.
  return dynamic_cast<TCPUPlayer *>(game.GameObjects[static_cast<size_t>(slot)]);
}

TCPUPlayer *FirstBot(const TGame &game) {
  TCPUPlayer *bot = nullptr;
  game.ForEachObject([&](TGameObject *o) {
    bot = dynamic_cast<TCPUPlayer *>(o);
    return bot != nullptr;
  });
  return bot;
}
