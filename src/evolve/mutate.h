#pragma once
// Changing a bot the way a person edits its file: a guard's input or its
// negation, a rule's events, actions or next state, a rule added or removed,
// a state added, an action's primitives. A change is made on the bot's draft
// (bot/draft.h); a child is written as a bot file and read back, so that
// every child is a bot the loader accepts, within every limit, and the bot
// that plays is the one read from its own text.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "bot/automaton.h"
#include "bot/draft.h"

enum class TMutation : uint8_t {
  GuardInput,   // in a guard: not flipped, another input tested, an input added to a term or dropped
  Guard,        // a guard added to a rule without one, or a rule's guard dropped
  Events,       // an event of bot/words.h added to a rule or dropped, or `any`
  Actions,      // a reference added to a rule's actions, dropped or replaced
  Next,         // a rule's next state changed, or none
  RuleAdded,    // a new rule in a state
  RuleRemoved,  // a rule taken out
  StateAdded,   // a new state, and a rule of another state leading to it
  Primitives,   // a primitive added to an action, dropped or replaced; or a new action
};
inline constexpr std::array<TMutation, 9> Mutations = {
    TMutation::GuardInput, TMutation::Guard,       TMutation::Events,     TMutation::Actions,   TMutation::Next,
    TMutation::RuleAdded,  TMutation::RuleRemoved, TMutation::StateAdded, TMutation::Primitives};

// The mutation in words ("guard input", "rule added" ...).
std::string_view MutationName(TMutation m);

// The caption of a state that a mutation added.
inline constexpr std::string_view AddedCaption = "added by --evolve";

// Makes one mutation of the kind in the draft, drawing on random. False when
// the draft has nothing this kind can change (no rule with a guard, no room
// for another state ...): the draft is as it was. A change made may break a
// limit of the loader (too much work for one event, too many references):
// the text written from the draft tells, when it is read.
bool Mutate(TBotDraft &draft, TMutation kind, TRandom &random);

// A kind of mutation, drawn by the search's mix.
TMutation DrawMutation(TRandom &random);

struct TChild {
  std::shared_ptr<const TBotRules> Bot;  // read from Text
  std::string Text;                      // the bot file, without comments
  std::vector<TMutation> Made;           // empty: the parent itself
};

// How often a child is drawn again before the parent is given unchanged.
constexpr int MaxChildTries = 100;

// The text of a bot as the search writes it (no comments): the text a child
// is compared by.
std::string PlainText(const TBotRules &bot);

// A child of the parent: 1 to 3 mutations of its draft, written and read
// back. One that the loader refuses, that reads back as the parent, or that
// taken(text) says is taken (a member of the population already), is drawn
// again, up to MaxChildTries times; then the parent itself is the child.
TChild ChildOf(const TBotRules &parent, TRandom &random,
               const std::function<bool(const std::string &text)> &taken = {});
