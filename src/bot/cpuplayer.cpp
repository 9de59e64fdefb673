#include "bot/cpuplayer.h"

#include <bit>
#include <cmath>

#include "base/checked.h"
#include "base/geometry.h"
#include "bot/automaton_log.h"
#include "bot/builtin.h"
#include "objects/humanplayer.h"

TCPUPlayer::TCPUPlayer(TGame &game, std::shared_ptr<const TBotRules> bot)
    : TPlayer(game),
      bot_(bot ? std::move(bot) : BuiltinBotShared()),
      topStarts_(!bot_->Automata.empty() && NamesEvent(bot_->Automata[0], StartEvent)),
      topTicks_(!bot_->Automata.empty() && NamesEvent(bot_->Automata[0], TickEvent)) {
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
      Unhurt(other.Unhurt),
      EnemyWasVisible(other.EnemyWasVisible),
      EnemyWasNear(other.EnemyWasNear),
      TurnedLeft(other.TurnedLeft),
      LogPrefix(other.LogPrefix),
      bot_(other.bot_),
      topStarts_(other.topStarts_),
      topTicks_(other.topTicks_) {}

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
}

std::string TCPUPlayer::GetName() const { return "Бот" + std::to_string(Number); }

bool TCPUPlayer::EnemyNear() const {
  bool near = false;
  ForEachOtherPlayer(this, [&](TPlayer *p) {
    near = ClippedDistance(p->X, p->Y, X, Y, NearPixels) < NearDistance;
    return near;
  });
  return near;
}

bool TCPUPlayer::EnemyInSight() const {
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
  // Each sensor is asked afresh where it is named: events may move the bot.
  if (EnemyInSight() && !EnemyWasVisible) {
    TurnCount = 0;
    EnemyWasVisible = true;
    Event(EnemyInSightEvent);
  } else if (!EnemyInSight() && EnemyWasVisible) {
    EnemyWasVisible = false;
    Event(EnemyOutOfSightEvent);
  }
  if (EnemyNear() && !EnemyInSight() && !EnemyWasNear) Event(EnemyFiredEvent);
  EnemyWasNear = EnemyNear();
  CheckContacts();
}

void TCPUPlayer::Start() {
  if (Starts()) HandleEvent(0, StartEvent);
}

void TCPUPlayer::Event(int32_t e) {
  if (Target >= 0) HandleEvent(0, e);
}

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

namespace {

// The value of an input bound to this source, for the bot.
bool ReadInput(const TCPUPlayer &bot, TSource source) {
  switch (source) {
    case TSource::Unhurt: return bot.Unhurt;
    case TSource::EnemyInSight: return bot.EnemyInSight();
    case TSource::EnemyNear: return bot.EnemyNear();
    case TSource::Reloaded: return bot.ReloadCount >= ReloadTicks;
    case TSource::Turning: return bot.TurnCount > 0;
    case TSource::Blocked: return bot.NextStep().Blocked;
    case TSource::True: return true;
    case TSource::Unbound:
    case TSource::False: break;
  }
  return false;
}

}  // namespace

bool TCPUPlayer::Input(int a, int n) const {
  return ReadInput(*this, bot_->Automata[static_cast<size_t>(a)].Inputs[static_cast<size_t>(n)]);
}

// Inlined into HandleEvent, where every rule with a guard asks it.
[[gnu::always_inline]] inline bool TCPUPlayer::Holds(const TAutomatonRules &rules, const TGuard &guard) const {
  // Some term whose every input has the value it wants; each input is read
  // afresh, the inputs of a term in the order of their numbers.
  for (const TTerm &term : guard) {
    unsigned left = term.Mask;  // the inputs still to test, x1 in bit 0
    for (; left != 0; left &= left - 1) {
      const int bit = std::countr_zero(left);
      if (ReadInput(*this, rules.Inputs[static_cast<size_t>(bit + 1)]) != (((term.Want >> bit) & 1u) != 0)) break;
    }
    if (left == 0) return true;
  }
  return false;
}

void TCPUPlayer::HandleEvent(int a, int32_t e) {
  const TAutomatonRules &rules = bot_->Automata[static_cast<size_t>(a)];
  int32_t &state = State[static_cast<size_t>(a)];
  // The tick event writes no line, and a game that says nothing builds none.
  const bool logged = e != TickEvent && Game().Logging();
  // Who is told of the rules that apply: nobody, unless F5 asks why.
  TRuleWatcher *const told = Game().Sinks().Rules;
  if (logged) Game().WriteLog(LogPrefix + StartLine(rules.Name, state, e));
  const TState &current = rules.States[static_cast<size_t>(state)];
  int32_t next = NoState;
  int chosen = -1;
  for (size_t i = 0; i < current.Rules.size(); ++i) {
    const TRule &rule = current.Rules[i];
    if (!rule.On.Has(e)) continue;
    if (!rule.Guard.empty() && !Holds(rules, rule.Guard)) continue;
    if (told) [[unlikely]]
      told->Applied(TRuleRun{Slot(), a, state, static_cast<int>(i), e});
    Run(a, rule.Actions, e, current.Nests);
    if (rule.Next != NoState) {
      next = rule.Next;
      chosen = static_cast<int>(i);
    }
  }
  if (next != NoState && next != state) {
    if (logged) Game().WriteLog(LogPrefix + TransitionLine(rules.Name, state, next));
    const int32_t from = state;
    state = next;
    Game().Tell(TTransition{Slot(), a, from, next, e, chosen});
    const TState &entered = rules.States[static_cast<size_t>(next)];
    if (told) [[unlikely]]
      told->Applied(TRuleRun{Slot(), a, next, TRuleRun::Entry, e});
    Run(a, entered.Entry, e, entered.Nests);
  }
  if (logged) Game().WriteLog(LogPrefix + FinishLine(rules.Name, e, state));
}

void TCPUPlayer::Run(int a, const TRefs &refs, int32_t e, int32_t nested) {
  for (const TRef &ref : refs) switch (ref.Kind) {
      case TRef::Action:
        for (TPrimitive p : bot_->Automata[static_cast<size_t>(a)].Actions[ref.Number]) Do(p);
        break;
      case TRef::Pass: HandleEvent(nested, e); break;
      case TRef::Start: HandleEvent(nested, StartEvent); break;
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
  // The heading as a plain number in (-pi, pi]; heading 32 (due left) is +pi.
  long double heading = HeadingAngle(Direction);
  if (Direction >= 32) heading = 2 * Pi + heading;
  const double h = static_cast<double>(heading);
  const long double bearing =
      std::atan2(static_cast<long double>(target->Y) - Y, static_cast<long double>(target->X) - X);
  // Compared without wrapping: across due left the bot turns the long way.
  if (bearing < h) {
    TurnLeft();
    TurnedLeft = true;
  } else {
    TurnRight();
    TurnedLeft = false;
  }
}

TCPUPlayer *BotAt(const TGame &game, int slot) {
  if (slot < 0 || slot > game.HighestSlot()) return nullptr;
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
