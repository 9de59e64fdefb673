/*
 * Turns each slot's object into one CSV line and streams the lines to a file. The constructor
 * opens the file and writes the header, WriteTick appends a row for each slot that ForEachSlot
 * visits, and Close commits them. The header and TraceRow spell out the same column order
 * separately, so a column added to one must be added to the other.
 */
#include "replay/trace.h"

#include <stdexcept>

#include "base/csv.h"
#include "base/decimal.h"
#include "game/compare.h"
#include "objects/gameobject.h"

std::string TraceRow(const TGame &game, uint64_t tick, int slot) {
  const TGameObject *o = game.GameObjectAt(slot);
  TDescription d;
  o->Describe(d);
  // Columns x ... turn by their roles (a missile has neither lives nor counts),
  // monster and attack from the bot's automata: the top one, then the others
  // joined by '/'.
  const auto column = [&d](TFact::TRole role) {
    // A role the object lacks gives an empty cell, so the columns after it do not shift.
    const TFact *f = d.Find(role);
    return f ? FactValue(*f) : std::string();
  };
  std::string monster, attack;
  for (const TFact &f : d) {
    if (f.Role != TFact::Automaton) continue;
    if (f.Index == 0)
      monster = FactValue(f);
    else {
      // The slash goes in just before a further value: 2 and then 0 give "2/0".
      if (!attack.empty()) attack += '/';
      attack += FactValue(f);
    }
  }
  return std::to_string(tick) + "," + std::to_string(slot) + "," + std::string(d.Class) + "," + CsvField(o->GetName()) +
         "," + column(TFact::X) + "," + column(TFact::Y) + "," + column(TFact::Heading) + "," + column(TFact::Lives) +
         "," + column(TFact::Reload) + "," + column(TFact::Turn) + "," + monster + "," + attack;
}

TTraceWriter::TTraceWriter(const std::string &path) : path_(path) {
  if (const std::string reason = file_.Open(path); !reason.empty())
    throw std::runtime_error(path + ": cannot create: " + reason);
  file_.Write("tick,slot,class,name,x,y,direction,lives,reload,turn,monster,attack\n");
}

void TTraceWriter::WriteTick(const TGame &game) {
  game.ForEachSlot([&](int slot, TGameObject *) {
    std::string row = TraceRow(game, game.Ticks, slot);
    row += '\n';
    file_.Write(row);
  });
}

std::string TTraceWriter::Close() {
  if (const std::string reason = file_.Commit(); !reason.empty()) return NotSaved(TraceOutput, path_, reason);
  return "";
}
