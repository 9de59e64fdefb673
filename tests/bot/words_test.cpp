// The vocabulary tables of a bot: each word once, each value of its kind
// once, the events in the order a bot file writes them, and a word looked up
// gives back its row.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bot/words.h"

namespace {

TEST(Vocabulary, EverySourceAndPrimitiveHasOneRowAndItsWordFindsIt) {
  std::set<std::string_view> words;
  std::set<int> sources;
  for (const TSourceWord &w : SourceWords) {
    EXPECT_NE(w.Source, TSource::Unbound) << w.Word;
    EXPECT_TRUE(words.insert(w.Word).second) << w.Word << " twice";
    EXPECT_TRUE(sources.insert(static_cast<int>(w.Source)).second) << w.Word;
    EXPECT_EQ(SourceNamed(w.Word), w.Source) << w.Word;
    EXPECT_EQ(&WordOf(w.Source), &w) << w.Word;
    EXPECT_FALSE(w.Meaning.empty()) << w.Word;
    EXPECT_TRUE(w.Constant >= -1 && w.Constant <= 1) << w.Word;
  }
  // Every value of the enumeration past Unbound (0), none left out.
  EXPECT_EQ(*sources.begin(), 1);
  EXPECT_EQ(static_cast<size_t>(*sources.rbegin()), sources.size());
  // An input no line binds reads false, as the constant false does.
  EXPECT_EQ(WordOf(TSource::Unbound).Word, "false");
  EXPECT_EQ(WordOf(TSource::True).Constant, 1);
  EXPECT_EQ(WordOf(TSource::False).Constant, 0);
  EXPECT_EQ(WordOf(TSource::Unhurt).Constant, -1);
  EXPECT_FALSE(SourceNamed("unhurt")) << "words are matched exactly";

  std::set<int> primitives;
  for (const TPrimitiveWord &w : PrimitiveWords) {
    EXPECT_TRUE(words.insert(w.Word).second) << w.Word << " twice";
    EXPECT_TRUE(primitives.insert(static_cast<int>(w.Primitive)).second) << w.Word;
    EXPECT_EQ(PrimitiveNamed(w.Word), w.Primitive) << w.Word;
    EXPECT_EQ(&WordOf(w.Primitive), &w) << w.Word;
    EXPECT_FALSE(w.Meaning.empty()) << w.Word;
  }
  EXPECT_EQ(*primitives.begin(), 0);
  EXPECT_EQ(static_cast<size_t>(*primitives.rbegin()) + 1, primitives.size());
}

TEST(Vocabulary, EventsRunUpwardFromTheStartToTheTickAndEachKnowsItsPlace) {
  ASSERT_GE(EventCount, 2u);
  EXPECT_EQ(EventWords[0].Event, StartEvent);
  EXPECT_EQ(EventWords[0].Kind, TEventWord::Start);
  EXPECT_EQ(EventWords[EventCount - 1].Event, TickEvent);
  EXPECT_EQ(EventWords[EventCount - 1].Kind, TEventWord::Tick);
  for (size_t i = 0; i < EventCount; ++i) {
    const TEventWord &w = EventWords[i];
    if (i > 0) {
      EXPECT_LT(EventWords[i - 1].Event, w.Event) << "in the order a bot file writes them";
    }
    // A rule's events are bits 0..31 and the tick.
    EXPECT_TRUE(w.Event == TickEvent || (w.Event >= 0 && w.Event < 32)) << w.Event;
    EXPECT_EQ(EventIndex(w.Event), i);
    EXPECT_EQ(EventWordOf(w.Event), &w);
    const bool said = w.Kind == TEventWord::Raised || w.Kind == TEventWord::Named || w.Kind == TEventWord::Unraised;
    EXPECT_EQ(!w.Meaning.empty(), said) << EventName(w.Event);
  }
  EXPECT_EQ(EventWordOf(TickEvent - 1), nullptr);
  EXPECT_EQ(EventIndex(TickEvent + 1), EventCount);
  EXPECT_EQ(EventName(TickEvent), "e1024");
  EXPECT_EQ(EventWordOf(EnemyFiredEvent)->Meaning, "enemy fired or came near unseen");
  EXPECT_EQ(EventWordOf(4)->Kind, TEventWord::Unraised);
}

}  // namespace
