/*
 * Packs each game into one growing byte buffer and decodes the buffer from its start to write the
 * CSV. Append encodes a game, decodes it at once through Record, and stores the row's text if the
 * two differ. A compact game carries neither its index nor its length, so Write must walk the
 * games in order and count them.
 */
#include "tournament/held_rows.h"

namespace {

// The first byte of a game: whether the bots met (unknown, no, yes), its
// counts and first ticks following; or its row as text.
enum : uint8_t { ContactUnknown, NoContact, Contact, RowText };

// Seven bits a byte, lowest first, the high bit set on all but the last: 300 becomes 0xAC 0x02,
// and 0 takes one byte.
void Put(std::vector<uint8_t> &out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Leaves at just past the number, where the next field starts; at must stand on the first byte of
// a number from Put.
uint64_t Take(const uint8_t *&at) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = *at++;
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (b < 0x80) return v;
  }
}

}  // namespace

TGameRecord TCsvRows::Record(uint64_t index, const uint8_t *&at) const {
  const TPlannedGame p = PlannedGame(tournament_, index);
  TGameRecord r;
  r.Index = index;
  r.Seed = p.Seed;
  r.Ticks = tournament_.Ticks;
  r.Bots[0] = tournament_.Entrants[p.Slot0].Name;
  r.Bots[1] = tournament_.Entrants[p.Slot1].Name;
  r.Hashes[0] = tournament_.Entrants[p.Slot0].Hash;
  r.Hashes[1] = tournament_.Entrants[p.Slot1].Hash;
  r.Entrants[0] = p.Slot0;
  r.Entrants[1] = p.Slot1;
  const uint8_t contact = *at++;
  if (contact != ContactUnknown) r.Contact = contact == Contact;
  for (TSideCounts &s : r.Sides)
    for (uint32_t *v : {&s.Kills, &s.Deaths, &s.WoundsDealt, &s.WoundsTaken, &s.Shots, &s.Hits})
      *v = static_cast<uint32_t>(Take(at));
  r.FirstKill = Take(at);
  r.FirstWound = Take(at);
  return r;
}

void TCsvRows::Add(const TGameRecord &game) {
  const size_t start = bytes_.size();
  try {
    Append(game, start);
  } catch (...) {
    // A half-written game left here would shift the decoding of every later one.
    bytes_.resize(start);
    throw;
  }
  last_ = start;
  ++games_;
}

void TCsvRows::DropLast() {
  // Only one start is remembered, so a second call in a row does nothing.
  if (last_ == SIZE_MAX) return;
  bytes_.resize(last_);
  last_ = SIZE_MAX;
  --games_;
}

void TCsvRows::Append(const TGameRecord &game, size_t start) {
  bytes_.push_back(!game.Contact ? ContactUnknown : *game.Contact ? Contact : NoContact);
  for (const TSideCounts &s : game.Sides)
    for (uint32_t v : {s.Kills, s.Deaths, s.WoundsDealt, s.WoundsTaken, s.Shots, s.Hits}) Put(bytes_, v);
  Put(bytes_, game.FirstKill);
  Put(bytes_, game.FirstWound);
  // Made again as the CSV will make it: a game that does not come back the
  // same keeps its row.
  const uint8_t *at = bytes_.data() + start;
  // games_ is not yet raised here, so it is the index Write will pass for this game.
  if (game.Index != games_ || !(Record(games_, at) == game)) {
    bytes_.resize(start);
    const std::string row = CsvRow(game, tournament_.Program);
    bytes_.push_back(RowText);
    Put(bytes_, row.size());
    bytes_.insert(bytes_.end(), row.begin(), row.end());
  }
}

void TCsvRows::Write(const std::function<void(std::string_view)> &out) const {
  out(CsvHeader());
  std::string block;
  const uint8_t *at = bytes_.data();
  for (uint64_t i = 0; i < games_; ++i) {
    if (*at == RowText) {
      ++at;
      const size_t n = static_cast<size_t>(Take(at));
      block.append(reinterpret_cast<const char *>(at), n);
      at += n;
    } else {
      block += CsvRow(Record(i, at), tournament_.Program);
    }
    // Pieces end between games, never inside a row.
    if (block.size() >= 64 * 1024) {
      out(block);
      block.clear();
    }
  }
  if (!block.empty()) out(block);
}
