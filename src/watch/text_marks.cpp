#include "watch/text_marks.h"

#include "bot/analysis.h"
#include "bot/botfile.h"
#include "watch/automaton_text.h"

namespace {

// An error's text is "FILE:LINE: reason" (or "FILE: reason"): its line and
// its reason.
TTextMark ErrorMark(const std::string &text, const std::string &fileName) {
  TTextMark mark;
  mark.Message = text;
  if (text.rfind(fileName + ":", 0) != 0) return mark;
  size_t at = fileName.size() + 1;
  size_t line = 0, digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9) {
    line = line * 10 + static_cast<size_t>(text[at] - '0');
    ++at, ++digits;
  }
  if (digits > 0 && text.compare(at, 2, ": ") == 0) {
    mark.Line = line;
    mark.Message = text.substr(at + 2);
  } else if (text.compare(fileName.size() + 1, 1, " ") == 0) {
    mark.Message = text.substr(fileName.size() + 2);
  }
  return mark;
}

}  // namespace

TBotTextCheck CheckBotText(std::string_view text, const std::string &fileName) {
  TBotTextCheck result;
  const TBotCheck check = CheckBot(text, fileName);
  result.More = check.More;
  for (const std::string &error : check.Errors) result.Marks.push_back(ErrorMark(error, fileName));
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
