#include "bot/builtin.h"

#include "bot/botfile.h"
#include "bot/builtin_text.h"
#include "bot/draft.h"

std::shared_ptr<const TBotRules> BuiltinBotShared() {
  static const std::shared_ptr<const TBotRules> bot = [] {
    // Read as any bot file is, and then without the lines of its text: it is
    // no file of the user's, and nothing says a line of it (--check builtin,
    // --dot, the windows).
    TBotDraft draft = DraftOf(*ParseBot(BuiltinBotText, "builtin.bot"));
    for (TDraftAutomaton &a : draft.Automata) {
      a.Line = 0;
      for (TDraftState &s : a.States) {
        s.Line = 0;
        for (TDraftRule &r : s.Rules) r.Line = 0;
      }
    }
    return CompileBot(draft, std::string(BuiltinBotText), TBotOrigin::Builtin, "");
  }();
  return bot;
}
