// Bots from files in the windows: F5 reloads a bot file while the game is
// looked at and the Automata window says where the new game first differs,
// with a button (and G) to show that tick, or why the file was refused; the
// Automata window draws any bot; a game of two bots shows one bot at a time
// and says which, draws both bots' sensors, tells their log lines apart and
// dresses the bot in slot 0 in the human player's yellow.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "bot/cpuplayer.h"
#include "game_fixture.h"
#include "pixels.h"
#include "qt/automataform.h"
#include "qt/mainform.h"
#include "qt/windowed.h"
#include "replay/lineup.h"
#include "replay/script.h"
#include "watch/sensor_overlay.h"
#include "widget_support.h"

namespace {

std::string DataBot(const std::string &name) { return ReadFile(SKIRMO_DATA_DIR "/bots/" + name); }

// A label's words, without their markup and the word joiners that keep an
// option on one line.
std::string Words(const QLabel *label) {
  return QTextDocumentFragment::fromHtml(label->text()).toPlainText().remove(QChar(0x2060)).toStdString();
}

class BotsView : public TGameTest {
 protected:
  void TearDown() override {
    windows_.reset();
    TGameTest::TearDown();
  }
  // A main window for the game of these bots, its timer stopped; the game's
  // messages go to the test's memo.
  TMainForm &Open(const TLineup &lineup, uint32_t seed = 21, const TScript *replay = nullptr) {
    windows_.reset();
    TSession::TSetup setup = GameSetup(seed, replay, &log_);
    setup.Lineup = lineup;
    windows_ = std::make_unique<TGameWindows>(setup);
    form_ = &windows_->Main();
    form_->MainTimer.stop();
    return *form_;
  }
  static void Tap(QWidget &w, int qtKey) {
    Press(w, qtKey);
    Release(w, qtKey);
  }
  // The button of the reload's note that shows a tick.
  static QPushButton *ShowButton(TAutomataForm &view) {
    for (QPushButton *b : view.findChildren<QPushButton *>())
      if (b->text().startsWith(QStringLiteral("Show tick"))) return b;
    return nullptr;
  }
  TCPUPlayer *BotIn(int slot) { return dynamic_cast<TCPUPlayer *>(TestAccess(form_->Game()).GameObjects.at(slot)); }

  std::unique_ptr<TGameWindows> windows_;
  TMainForm *form_ = nullptr;
};

// The file is read again at each F5: unchanged, the same game; changed, the
// first difference and a button (or G) to show it; broken, the reason, and
// the bot of before plays on.
TEST_F(BotsView, F5ReloadsTheBotFileAndSaysWhereTheGameFirstDiffersOrWhyNot) {
  const std::string builtin = DataBot("builtin.bot"), hunter = DataBot("hunter.bot");
  std::ofstream("my.bot", std::ios::binary) << builtin;
  const TScript script = AggressiveScript(21, 900);
  TMainForm &form = Open({nullptr, LoadBot("my.bot")}, script.Seed, &script);
  for (int i = 0; i < 600; ++i) form.MainTimerTimer();
  ASSERT_EQ(form.Session().Shown(), 600u);

  Tap(form, Qt::Key_F5);
  TAutomataForm *view = windows_->Automata();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible()) << "the Automata window shows what the reload did";
  const QLabel *note = view->findChild<QLabel *>(QStringLiteral("Reload"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(Words(note), "Reloaded my.bot and played the game again to tick 600: the same game to the last bit.");
  EXPECT_EQ(ShowButton(*view), nullptr) << "nothing to show";
  EXPECT_TRUE(form.Paused());
  EXPECT_EQ(form.Session().Shown(), 600u);

  // The hunter instead: the tick and the words the session finds, and the
  // game played again against it, paused at the tick shown.
  std::ofstream("my.bot", std::ios::binary) << hunter;
  TSession::TSetup setup = GameSetup(script.Seed, &script);
  setup.Lineup = {nullptr, LoadBot(SKIRMO_DATA_DIR "/bots/builtin.bot")};
  TSession same(setup);
  for (int i = 0; i < 600; ++i) same.PlayTick(0);
  const TSession::TReload expected = same.Reload({nullptr, LoadBot("my.bot")});
  ASSERT_TRUE(expected.FirstDifference.has_value());
  const uint64_t first = *expected.FirstDifference;
  ASSERT_LT(first, 600u);

  Tap(form, Qt::Key_F5);
  EXPECT_EQ(expected.Cause, "Бот0 ran line 10: on e3 -> 1 instead of line 13: on e3 -> 2");
  EXPECT_EQ(Words(note), "Reloaded my.bot and played the game again to tick 600: it first differs at tick " +
                             std::to_string(first) + ": " + expected.Difference + ". In that tick " + expected.Cause +
                             ".");
  // The positions to the last bit: on hover, and copied by the button.
  const std::string exact =
      "Tick " + std::to_string(first) + ": " + expected.ExactDifference + ". In that tick " + expected.Cause + ".";
  EXPECT_EQ(QTextDocumentFragment::fromHtml(note->toolTip()).toPlainText().toStdString(), "Exact values: " + exact);
  auto *copy = view->findChild<QPushButton *>(QStringLiteral("CopyExact"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isVisible());
  QGuiApplication::clipboard()->clear();
  copy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), exact);
  QPushButton *show = ShowButton(*view);
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(show->isVisible());
  EXPECT_EQ(show->text().toStdString(), "Show tick " + std::to_string(first) + " (G)");
  EXPECT_EQ(form.FirstDifference(), first);
  EXPECT_TRUE(form.Paused());
  EXPECT_EQ(form.Session().Shown(), 600u);
  EXPECT_EQ(form.Session().Latest(), 600u);
  EXPECT_EQ(form.Session().Lineup().Slot1->Text, hunter);
  EXPECT_EQ(view->Graphs()->Graph(0).Rules->Title, "Hunter") << "the graphs are the new bot's";
  // G shows the tick; so does the button, from wherever the game stands.
  Tap(form, Qt::Key_G);
  EXPECT_EQ(form.Session().Shown(), first);
  EXPECT_TRUE(form.Paused());
  form.ShowTick(590);
  show->click();
  EXPECT_EQ(form.Session().Shown(), first);
  // F5 again there (the file unchanged): the whole game is played again and
  // kept, and the tick of the difference stays shown.
  Tap(form, Qt::Key_F5);
  EXPECT_EQ(Words(note), "Reloaded my.bot and played the game again to tick 600, the last one played (tick " +
                             std::to_string(first) + " is shown): the same game to the last bit.");
  EXPECT_EQ(form.Session().Latest(), 600u) << "no tick dropped";
  EXPECT_EQ(form.Session().Shown(), first);
  EXPECT_TRUE(form.Paused());
  EXPECT_FALSE(show->isVisible());
  EXPECT_FALSE(copy->isVisible());
  EXPECT_EQ(note->toolTip(), "");
  form.ShowTick(600);

  // Broken: refused with its line, and the hunter plays on.
  const std::string broken = hunter + "    on e1 -> 9\n";
  const size_t line = static_cast<size_t>(std::count(broken.begin(), broken.end(), '\n'));
  std::ofstream("my.bot", std::ios::binary) << broken;
  Tap(form, Qt::Key_F5);
  EXPECT_EQ(Words(note), "Not reloaded: my.bot:" + std::to_string(line) +
                             ": -> 9: automaton Chase has no state 9 (its states are 0 to 1). "
                             "The old bot stays; the game stays paused (P plays on).");
  EXPECT_FALSE(show->isVisible());
  EXPECT_EQ(form.Session().Lineup().Slot1->Text, hunter);
  EXPECT_EQ(form.Session().Shown(), 600u);
  Tap(form, Qt::Key_P);
  for (int i = 0; i < 5; ++i) form.MainTimerTimer();
  EXPECT_EQ(form.Session().Shown(), 605u);
  EXPECT_EQ(BotIn(1)->Bot().Automata[0].Title, "Hunter");
}

// A file with several errors: F5 lists every one, each on a line of its own
// as --check does, and a game that was running runs on with the old bot,
// not paused; one that was paused stays paused.
TEST_F(BotsView, F5WithABrokenFileListsEveryErrorAndTheGameStaysAsTheNoteSays) {
  const std::string hunter = DataBot("hunter.bot");
  std::ofstream("my.bot", std::ios::binary) << hunter;
  TMainForm &form = Open({nullptr, LoadBot("my.bot")});
  form.MainTimer.start();
  for (int i = 0; i < 50; ++i) form.MainTimerTimer();
  const std::string broken = hunter + "    on e1 -> 9\n    on e99\n";
  const size_t lines = static_cast<size_t>(std::count(broken.begin(), broken.end(), '\n'));
  std::ofstream("my.bot", std::ios::binary) << broken;
  const std::vector<std::string> errors = CheckBotFile("my.bot").Texts();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("my.bot:" + std::to_string(lines - 1) + ": ", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("my.bot:" + std::to_string(lines) + ": ", 0), 0u) << errors[1];

  Tap(form, Qt::Key_F5);
  TAutomataForm *view = windows_->Automata();
  ASSERT_NE(view, nullptr);
  const QLabel *note = view->findChild<QLabel *>(QStringLiteral("Reload"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(Words(note), "Not reloaded, for these errors:\n" + errors[0] + "\n" + errors[1] +
                             "\nThe old bot keeps playing.");
  EXPECT_FALSE(form.Paused()) << "the game runs on";
  EXPECT_TRUE(form.MainTimer.isActive());
  for (int i = 0; i < 5; ++i) form.MainTimerTimer();
  EXPECT_EQ(form.Session().Shown(), 55u);
  EXPECT_EQ(BotIn(1)->Bot().Automata[0].Title, "Hunter");

  // Paused, it stays paused and says so.
  Tap(form, Qt::Key_P);
  Tap(form, Qt::Key_F5);
  EXPECT_EQ(Words(note), "Not reloaded, for these errors:\n" + errors[0] + "\n" + errors[1] +
                             "\nThe old bot stays; the game stays paused (P plays on).");
  EXPECT_TRUE(form.Paused());
  EXPECT_FALSE(form.MainTimer.isActive());
  EXPECT_EQ(form.Session().Shown(), 55u);

  // More errors than --check lists: its last line says so.
  std::string many = hunter;
  for (size_t i = 0; i < MaxReportedErrors + 3; ++i) many += "    on e1 -> 9\n";
  std::ofstream("my.bot", std::ios::binary) << many;
  Tap(form, Qt::Key_F5);
  const std::string words = Words(note);
  EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), static_cast<long>(MaxReportedErrors + 2)) << words;
  EXPECT_NE(words.find("\nmy.bot: more errors after these 20; the check stops here\n"), std::string::npos) << words;
}

// After F5, P playing on from an earlier tick drops ticks the reload played:
// the note says which, and a first difference among them is no longer shown.
TEST_F(BotsView, AfterPDropsTheLaterTicksTheReloadsNoteSaysSo) {
  std::ofstream("my.bot", std::ios::binary) << DataBot("builtin.bot");
  const TScript script = AggressiveScript(21, 900);
  TMainForm &form = Open({nullptr, LoadBot("my.bot")}, script.Seed, &script);
  for (int i = 0; i < 600; ++i) form.MainTimerTimer();
  std::ofstream("my.bot", std::ios::binary) << DataBot("hunter.bot");
  Tap(form, Qt::Key_F5);
  TAutomataForm *view = windows_->Automata();
  ASSERT_NE(view, nullptr);
  const QLabel *note = view->findChild<QLabel *>(QStringLiteral("Reload"));
  ASSERT_TRUE(form.FirstDifference().has_value());
  const uint64_t first = *form.FirstDifference();
  const std::string said = Words(note);
  const std::string differs = said.substr(said.find(": it first differs"));
  // G, then P: the game goes on from the first difference; it is kept.
  Tap(form, Qt::Key_G);
  Tap(form, Qt::Key_P);
  form.MainTimerTimer();
  EXPECT_EQ(Words(note), "Reloaded my.bot and played the game again to tick 600, of which the ticks after tick " +
                             std::to_string(first) + " were dropped since, when P played on from there" + differs);
  EXPECT_TRUE(ShowButton(*view)->isVisible());
  EXPECT_EQ(form.FirstDifference(), first);
  // From before it: the difference is gone with the ticks dropped.
  ASSERT_GE(first, 1u);
  form.ShowTick(first - 1);
  Tap(form, Qt::Key_P);
  EXPECT_EQ(Words(note), "Reloaded my.bot and played the game again to tick 600, of which the ticks after tick " +
                             std::to_string(first - 1) + " were dropped since, when P played on from there: it first "
                             "differed at tick " + std::to_string(first) + ", among the ticks dropped.");
  EXPECT_FALSE(ShowButton(*view)->isVisible());
  EXPECT_FALSE(form.FirstDifference().has_value());
  const uint64_t shown = form.Session().Shown();
  Tap(form, Qt::Key_P);
  Tap(form, Qt::Key_G);
  EXPECT_EQ(form.Session().Shown(), shown) << "G has nothing to show";
}

// The lines of a note's HTML laid out this wide.
std::vector<std::string> LinesAt(const QString &html, int width) {
  QTextDocument doc;
  doc.setHtml(html);
  doc.setTextWidth(width);
  (void)doc.size();  // lays it out
  std::vector<std::string> lines;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextLayout *layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      QString text = block.text().mid(line.textStart(), line.textLength());
      text.remove(QChar(0x2060)).replace(QChar::Nbsp, QChar(' '));
      lines.push_back(text.toStdString());
    }
  }
  return lines;
}

// A replay: F5 says of a bot carried by the recording that it has no file of
// its own and how to give it one, and reads the file given with --bot; the
// label says which bot came from where.
TEST_F(BotsView, F5InAReplaySaysABotCarriedByTheRecordingHasNoFileOfItsOwn) {
  const auto sniper = LoadBot(SKIRMO_DATA_DIR "/bots/sniper.bot");
  std::ofstream("my.bot", std::ios::binary) << DataBot("hunter.bot");
  for (const bool versus : {false, true}) {
    SCOPED_TRACE(versus ? "two bots, --bot my.bot" : "one bot");
    TScript recorded = AggressiveScript(23, 300);
    CarryBots(recorded, versus ? TLineup{sniper, LoadBot("my.bot")} : TLineup{nullptr, sniper});
    std::ofstream("rec.txt", std::ios::binary) << FormatScript(recorded);
    const TScript script = LoadScript("rec.txt");
    TLineup lineup = LineupOf(script, "rec.txt");
    if (versus) lineup.Slot1 = LoadBot("my.bot");
    TMainForm &form = Open(lineup, script.Seed, &script);
    for (int i = 0; i < 100; ++i) form.MainTimerTimer();
    Tap(form, Qt::Key_F5);
    TAutomataForm *view = windows_->Automata();
    ASSERT_NE(view, nullptr);
    const QLabel *note = view->findChild<QLabel *>(QStringLiteral("Reload"));
    const QLabel *shown = view->findChild<QLabel *>(QStringLiteral("BotShown"));
    ASSERT_NE(note, nullptr);
    ASSERT_NE(shown, nullptr);
    if (!versus) {
      EXPECT_EQ(Words(note),
                "Not reloaded: the bot in slot 1 was carried by the recording rec.txt and has no file of its own "
                "(replay it as skirmo --replay rec.txt --bot FILE to reload one). The old bot keeps playing.");
      // However narrow, "--bot FILE" stays on one line (the words
      // joined by characters that only keep them together).
      for (int width = 100; width <= 600; width += 3)
        for (const std::string &line : LinesAt(note->text(), width)) {
          const std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
          EXPECT_FALSE(trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "--") << width << ": " << line;
          if (line.find("--b") != std::string::npos) {
            EXPECT_NE(line.find("--bot FILE"), std::string::npos) << line;
          }
          if (line.find("--r") != std::string::npos) {
            EXPECT_NE(line.find("--replay rec.txt"), std::string::npos) << line;
          }
        }
      EXPECT_EQ(Words(shown), "Бот0 (slot 1): carried by the recording rec.txt");
      continue;
    }
    EXPECT_EQ(Words(note),
              "Reloaded my.bot and played the game again to tick 100: the same game to the last bit. Not reloaded: "
              "the bot in slot 0 was carried by the recording rec.txt and has no file of its own (replay it as "
              "skirmo --replay rec.txt --versus A B to reload both bots).");
    std::vector<std::string> labels;
    for (int press = 0; press < 2; ++press) {
      labels.push_back(Words(shown));
      Tap(*view, Qt::Key_F4);
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"Бот0 (slot 0): carried by the recording rec.txt",
                                                "Бот1 (slot 1): my.bot"}));
  }
}

// The labels of a graph clear of every state and other label (Graphviz may
// lead an arrow across a label), no state on another, and a label line for
// every rule.
void ExpectLabelsOverlapNothing(const TGraphShape &g) {
  SCOPED_TRACE(std::string(g.Rules->Title));
  EXPECT_EQ(g.Crowded, 0);
  size_t rules = 0, lines = 0;
  for (const auto &state : g.Rules->States) rules += state.Rules.size();
  for (size_t a = 0; a < g.Arrows.size(); ++a) {
    const QRectF &label = g.Arrows[a].Label;
    lines += g.Arrows[a].Lines.size();
    EXPECT_TRUE(g.Area.contains(label)) << a;
    for (size_t s = 0; s < g.Boxes.size(); ++s)
      EXPECT_FALSE(label.intersects(StateRect(g, int(s)))) << a << " on state " << s;
    for (size_t b = 0; b < g.Arrows.size(); ++b)
      if (b != a) {
        EXPECT_FALSE(label.intersects(g.Arrows[b].Label)) << a << " on label " << b;
      }
  }
  for (size_t s = 0; s < g.Boxes.size(); ++s)
    for (size_t t = s + 1; t < g.Boxes.size(); ++t) EXPECT_FALSE(g.Boxes[s].intersects(g.Boxes[t])) << s << " on " << t;
  EXPECT_EQ(lines, rules);
}

// The darkest ink inside a state's box, its frame left out (0: black).
int DarkestInBox(const TGraphShape &g, int state) {
  QImage image(g.Area.size().toSize() + QSize(1, 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.translate(-g.Area.topLeft());
    DrawGraphStill(p, g);
  }
  const QRect inside = StateRect(g, state).translated(-g.Area.topLeft()).toAlignedRect().adjusted(3, 3, -3, -3);
  int darkest = 255;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  return darkest;
}

// Every bot shipped (the coward has three automata), laid out by Graphviz:
// every label clear; a state that can never be
// entered is drawn in grey, and said to be.
TEST_F(BotsView, TheAutomataWindowDrawsAnyBotAndMarksWhatCanNeverBeEntered) {
  TGraphsView view;
  int shipped = 0;
  for (const auto &entry : std::filesystem::directory_iterator(SKIRMO_DATA_DIR "/bots")) {
    if (entry.path().extension() != ".bot") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++shipped;
    const auto bot = LoadBot(entry.path().string());
    view.SetBot(bot);
    ASSERT_EQ(view.Graphs(), static_cast<int>(bot->Automata.size()));
    for (int i = 0; i < view.Graphs(); ++i) ExpectLabelsOverlapNothing(view.Graph(i));
  }
  EXPECT_GE(shipped, 5);
  // A new user's bot of seven states, in the window's own fonts.
  view.SetBot(LoadBot(SKIRMO_DATA_DIR "/../tests/data/newcomer.bot"));
  ASSERT_EQ(view.Graphs(), 1);
  EXPECT_FALSE(view.Graph(0).Table);
  ExpectLabelsOverlapNothing(view.Graph(0));
  view.SetBot(LoadBot(SKIRMO_DATA_DIR "/bots/coward.bot"));
  ASSERT_EQ(view.Graphs(), 3);
  EXPECT_EQ(view.Graph(1).Rules->Title, "Flee");

  // The coward's Attack automaton with a state that no rule leads to.
  const std::string text = DataBot("coward.bot") + "  state 1 \"never\"\n    on any -> 0\n";
  view.SetBot(ParseBot(text, "never.bot"));
  ASSERT_EQ(view.Graphs(), 3);
  for (int i = 0; i < 3; ++i) ExpectLabelsOverlapNothing(view.Graph(i));
  const TGraphShape &attack = view.Graph(2);
  ASSERT_EQ(attack.Boxes.size(), 2u);
  EXPECT_LT(DarkestInBox(attack, 0), 0x60) << "state 0 in black";
  EXPECT_GE(DarkestInBox(attack, 1), 0xA0) << "state 1 in grey";
  EXPECT_LT(DarkestInBox(view.Graph(0), 2), 0x60);

  EXPECT_TRUE(QTextDocumentFragment::fromHtml(LegendHtml(*ParseBot(text, "never.bot")))
                  .toPlainText()
                  .contains(QStringLiteral("1: never; never entered")));
}

// Two bots: one shown at a time, F4 (in either window) shows the other and
// the label says which; F3 draws the sensors of both.
TEST_F(BotsView, AGameOfTwoBotsShowsEitherBotAndBothBotsSensors) {
  const auto hunter = LoadBot(SKIRMO_DATA_DIR "/bots/hunter.bot");
  TMainForm &form = Open({BuiltinBotShared(), hunter});
  form.MainTimerTimer();
  windows_->ShowAutomata();
  TAutomataForm *view = windows_->Automata();
  const QLabel *shown = view->findChild<QLabel *>(QStringLiteral("BotShown"));
  ASSERT_NE(shown, nullptr);
  struct TSide {
    int Slot;
    std::string Label, Title;
  } sides[] = {{0, "Бот0 (slot 0): the built-in bot", "Monster"},
               {1, "Бот1 (slot 1): " SKIRMO_DATA_DIR "/bots/hunter.bot", "Hunter"}};
  for (int press = 0; press < 4; ++press) {
    const TSide &side = sides[press % 2];
    SCOPED_TRACE(press);
    EXPECT_EQ(view->BotSlot(), side.Slot);
    EXPECT_EQ(Words(shown), side.Label);
    EXPECT_EQ(view->Graphs()->Graph(0).Rules->Title, side.Title);
    Tap(press < 2 ? static_cast<QWidget &>(form) : static_cast<QWidget &>(*view), Qt::Key_F4);
  }

  // The nearness circle of each bot, in its colour whether on or off.
  Tap(form, Qt::Key_F3);
  ASSERT_TRUE(form.SensorsShown());
  const QImage with = form.ShownImage();
  for (int slot : {0, 1}) {
    const TCPUPlayer *bot = BotIn(slot);
    int onCircle = 0, drawn = 0;
    for (int degree = 0; degree < 360; degree += 3) {
      const int x = static_cast<int>(std::lround(bot->X + NearPixels * std::cos(degree * M_PI / 180)));
      const int y = static_cast<int>(std::lround(bot->Y + NearPixels * std::sin(degree * M_PI / 180)));
      if (x < 0 || y < 0 || x >= with.width() || y >= with.height()) continue;
      ++onCircle;
      const TColor c = PixelAt(with, x, y);
      drawn += c == NearColor || c == SensorOffColor || c == SightColor;
    }
    EXPECT_GT(drawn, onCircle * 3 / 4) << "the circle of the bot in slot " << slot;
  }
}

// Each bot's automaton lines begin with its name when two bots play; a game
// of one bot keeps its lines as they always were. The bot in slot 0 wears
// the human player's yellow.
TEST_F(BotsView, EachBotsLogLinesSayWhichBotAndTheBotInSlot0IsYellow) {
  const auto hunter = LoadBot(SKIRMO_DATA_DIR "/bots/hunter.bot");
  for (const bool versus : {true, false}) {
    SCOPED_TRACE(versus ? "two bots" : "one bot");
    TMainForm &form = Open(versus ? TLineup{BuiltinBotShared(), hunter} : TLineup{});
    TGame &game = TestAccess(form.Game());
    // Face to face, in sight of each other.
    auto *a = game.GameObjects.at(0), *b = game.GameObjects.at(1);
    a->X = 200;
    a->Y = 100;
    a->Direction = 0;
    b->X = 300;
    b->Y = 100;
    b->Direction = 32;
    const size_t before = Messages().size();
    form.MainTimerTimer();
    std::vector<std::string> automata;
    for (size_t i = before; i < Messages().size(); ++i)
      if (Messages()[i].find("Автомат \"") != std::string::npos) automata.push_back(Messages()[i]);
    ASSERT_FALSE(automata.empty());
    bool first = false, second = false;
    for (const std::string &line : automata) {
      if (!versus) {
        EXPECT_TRUE(line.starts_with("Автомат \"")) << line;
        continue;
      }
      first = first || line.starts_with("Бот0: Автомат \"Монстр\"") || line.starts_with("Бот0: Автомат \"Атака\"");
      second = second || line.starts_with("Бот1: Автомат \"Охотник\"") || line.starts_with("Бот1: Автомат \"Погоня\"");
      EXPECT_TRUE(line.starts_with("Бот0: ") || line.starts_with("Бот1: ")) << line;
    }
    if (versus) {
      EXPECT_TRUE(first && second);
    }
    // The colours of the bodies (their centres: the heading mark is in the same colour).
    const QImage frame = form.Buffer->Image();
    EXPECT_EQ(PixelAt(frame, static_cast<int>(std::lround(a->X)), static_cast<int>(std::lround(a->Y))), clYellow);
    EXPECT_EQ(PixelAt(frame, static_cast<int>(std::lround(b->X)), static_cast<int>(std::lround(b->Y))), clLime);
  }
}

}  // namespace
