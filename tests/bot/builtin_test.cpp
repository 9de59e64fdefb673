// The built-in bot's tables: the facts of data/bots/builtin.bot that
// the game's behaviour rests on, checked by hand against the file's lines.
#include <gtest/gtest.h>

#include "bot/automaton.h"
#include "bot/builtin.h"

namespace {

TEST(BuiltinBot, MonsterThenAttackNestedInTheAttackState) {
  ASSERT_EQ(BuiltinBot.Automata.size(), 2u);
  // automaton Monster "Монстр" ... automaton Attack "Атака"
  EXPECT_EQ(BuiltinBot.Automata[0].Title, "Monster");
  EXPECT_EQ(BuiltinBot.Automata[0].Name, "Монстр");
  EXPECT_EQ(BuiltinBot.Automata[1].Title, "Attack");
  EXPECT_EQ(BuiltinBot.Automata[1].Name, "Атака");

  // state 2 "attacks" nests Attack entry start
  //   on any / pass
  ASSERT_EQ(BuiltinBot.Automata[0].States.size(), 3u);
  const TState &attacks = BuiltinBot.Automata[0].States[2];
  EXPECT_EQ(attacks.Nests, 1);
  EXPECT_EQ(attacks.Entry, (TRefs{Start}));
  ASSERT_FALSE(attacks.Rules.empty());
  const TRule &first = attacks.Rules[0];
  EXPECT_EQ(first.On, EveryEvent);
  EXPECT_EQ(first.Guard, TGuard{});
  EXPECT_EQ(first.Actions, (TRefs{Pass}));
  EXPECT_EQ(first.Next, NoState);
  // No other state nests anything.
  EXPECT_EQ(NestedIn(BuiltinBot, 0, 0), -1);
  EXPECT_EQ(NestedIn(BuiltinBot, 0, 1), -1);
  for (size_t s = 0; s < BuiltinBot.Automata[1].States.size(); ++s) EXPECT_EQ(NestedIn(BuiltinBot, 1, static_cast<int32_t>(s)), -1);
}

// Only the Monster automaton writes Unhurt; the Attack automaton reads it.
TEST(BuiltinBot, MonsterActions) {
  // action z1 = look-around, z2 = clear-unhurt, z3 = set-unhurt
  EXPECT_EQ(BuiltinBot.Automata[0].Actions[1], (TActionDef{TPrimitive::LookAround}));
  EXPECT_EQ(BuiltinBot.Automata[0].Actions[2], (TActionDef{TPrimitive::ClearUnhurt}));
  EXPECT_EQ(BuiltinBot.Automata[0].Actions[3], (TActionDef{TPrimitive::SetUnhurt}));
  for (int n = 4; n <= MaxActions; ++n) EXPECT_EQ(BuiltinBot.Automata[0].Actions[static_cast<size_t>(n)].Count, 0) << n;
}

TEST(BuiltinBot, AttackInputsAndActions) {
  // input x1 = Unhurt, input x2 = false; no other input is bound.
  EXPECT_EQ(BuiltinBot.Automata[1].Inputs[1], TSource::Unhurt);
  EXPECT_EQ(BuiltinBot.Automata[1].Inputs[2], TSource::False);
  for (int n = 3; n <= MaxInputs; ++n) EXPECT_EQ(BuiltinBot.Automata[1].Inputs[static_cast<size_t>(n)], TSource::Unbound) << n;
  // action z1 = steer, step; action z2 = fire
  EXPECT_EQ(BuiltinBot.Automata[1].Actions[1], (TActionDef{TPrimitive::Steer, TPrimitive::Step}));
  EXPECT_EQ(BuiltinBot.Automata[1].Actions[2], (TActionDef{TPrimitive::Fire}));
  for (int n = 3; n <= MaxActions; ++n) EXPECT_EQ(BuiltinBot.Automata[1].Actions[static_cast<size_t>(n)].Count, 0) << n;
}

}  // namespace
