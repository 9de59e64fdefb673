#include "replay/trace.h"

#include <stdexcept>

#include "base/csv.h"
#include "base/decimal.h"
#include "bot/cpuplayer.h"
#include "objects/humanplayer.h"
#include "objects/missle.h"
#include "objects/gameobject.h"

std::string TraceRow(const TGame &game, uint64_t tick, int slot) {
  const TGameObject *o = game.GameObjectAt(slot);
  std::string cls = "missile", player, automata = ",";
  if (TPlayer *p = o->AsPlayer()) {
    const auto *bot = dynamic_cast<const TCPUPlayer *>(p);
    cls = bot ? "cpu" : "human";
    player = std::to_string(p->Lives) + "," + std::to_string(p->ReloadCount) + "," + std::to_string(p->TurnCount);
    if (bot && bot->Target >= 0) {
      automata = std::to_string(bot->State[0]) + ",";
      for (size_t a = 1; a < bot->Bot().Automata.size(); ++a)
        automata += (a > 1 ? "/" : "") + std::to_string(bot->State[a]);
    }
  } else {
    player = ",,";
  }
  return std::to_string(tick) + "," + std::to_string(slot) + "," + cls + "," + CsvField(o->GetName()) + "," + ExactText(o->X) +
         "," + ExactText(o->Y) + "," + std::to_string(o->Direction) + "," + player + "," + automata;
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
  if (const std::string reason = file_.Commit(); !reason.empty()) return path_ + ": " + reason;
  return "";
}
