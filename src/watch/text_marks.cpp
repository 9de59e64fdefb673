/*
 * Checks a bot's text and turns each error, or else each never-finding, into a mark for the
 * editor.
 */
#include "watch/text_marks.h"

#include "bot/analysis.h"
#include "bot/botfile.h"
#include "watch/automaton_text.h"

TBotTextCheck CheckBotText(std::string_view text, const std::string &fileName) {
  TBotTextCheck result;
  const TBotCheck check = CheckBot(text, fileName);
  result.More = check.More;
  for (const TBotDiagnostic &d : check.Errors) result.Marks.push_back({true, d.Line, d.Column, d.EndColumn, d.Message});
  if (!check.Errors.empty() || !check.Bot) return result;
  result.Bot = check.Bot;
  for (const TNeverFinding &f : NeverFindings(*check.Bot, AnalyzeBot(*check.Bot))) {
    TTextMark mark;
    mark.Error = false;
    mark.Line = f.Line > 0 ? static_cast<size_t>(f.Line) : 0;
    mark.Message = f.Words;
    result.Marks.push_back(std::move(mark));
  }
  return result;
}
