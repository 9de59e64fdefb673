#pragma once
// The Automata window (F2 in the main window, or --automata): the automata of
// a bot drawn as state graphs from their rule tables (what can never happen
// grey), the current state of each filled, the transition just taken in red
// for 13 ticks, the bot's inputs, the timeline of everything the bots decided
// and what happened to the players, and a legend that says what every event,
// state, input and action means. It shows the tick that the main window
// shows, also while looking back. With two bots it shows one at a time, says
// which, and F4 or its button shows the other.
//
// The game's keys work here as in the main window: this window keeps only
// the keys for reading its texts (PageUp, PageDown, Home and End in the
// timeline list and the legend; Ctrl+C and Ctrl+A in the legend and the note
// of a reload) and hands every other key to the main window through its
// KeyRelay(): the arrows and the space bar steer, Escape closes the game,
// P, N, B, G, F2, F3, F4 and F5 act.
//
// The graphs scale with the window. What never changes is drawn once per size
// into an image; a new picture draws the states, the lit arrow and the inputs
// over it, and the window is drawn again only when the picture has changed.
// A bot whose automata would stand too small on one page (more than
// OnePageHeight logical pixels of them) gets a page per automaton, chosen by
// tabs above the graphs (a tab is red while its automaton's last transition
// is lit). An automaton too large for a graph is drawn as the table of its
// transitions (qt/automata_graph.h); pointing at a cell, a label or a state
// shows its rules or its words in full.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "qt/automata_graph.h"
#include "session/session.h"
#include "watch/automata_model.h"

class QLabel;
class QPushButton;
class QTabBar;
class QTextBrowser;
class TKeyRelay;
class TTimelinePanel;

// The graphs, the inputs and the run's state, scaled to the widget.
class TGraphsView : public QWidget {
  Q_OBJECT

 public:
  // The logical width everything is laid out in; the height follows the
  // automata.
  static constexpr qreal LogicalWidth = 660;
  // The bot's inputs stand in two rows of four columns this wide.
  static constexpr int InputColumns = 4;
  static constexpr qreal InputColumnWidth = 163;
  // The height of the automata beyond which they stand a page each.
  static constexpr qreal OnePageHeight = 920;

  explicit TGraphsView(QWidget *parent = nullptr);
  // The bot whose automata are drawn (laid out anew when it changes, never
  // per frame); the view holds it while it draws it.
  void SetBot(std::shared_ptr<const TBotRules> bot);
  void SetPicture(const TAutomataPicture &picture, const QString &status);
  // What can never happen in the bot's automata.
  const TBotAnalysis &Analysis() const { return analysis_; }
  int Graphs() const { return static_cast<int>(graphs_.size()); }
  const TGraphShape &Graph(int i) const { return graphs_.at(static_cast<size_t>(i)); }
  QSize sizeHint() const override { return {680, 640}; }
  // 1 when every automaton stands on one page, else one page per automaton.
  int Pages() const { return paged_ ? Graphs() : 1; }
  int Page() const { return page_; }
  void SetPage(int page);
  // What pointing at the point of the widget shows (empty: nothing).
  QString ToolTipAt(QPoint at) const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool event(QEvent *event) override;

 private:
  QTransform Scale() const;
  void DrawStill();
  void DrawInputs(QPainter &p);
  // The graphs on the page shown, and where each stands on it.
  std::vector<size_t> OnPage() const;
  QPointF OffsetOnPage(size_t graph) const;

  qreal InputsTop() const;
  qreal LogicalHeight() const { return InputsTop() + InputsHeight(); }
  // Two rows of inputs, three for a bot that perceives more.
  qreal InputsHeight() const { return picture_.Inputs.Perceives ? 89 : 70; }

  std::shared_ptr<const TBotRules> bot_;
  TBotAnalysis analysis_;
  std::vector<TGraphShape> graphs_;
  std::vector<QPointF> offsets_;  // where each graph stands on one page
  std::vector<qreal> scales_;     // how much smaller each graph is drawn (1: as laid out)
  qreal inputsTop_ = 0;           // on one page
  bool paged_ = false;
  int page_ = 0;
  QImage still_;
  TAutomataPicture picture_;
  QString status_;
};

class TAutomataForm : public QWidget {
  Q_OBJECT

 public:
  explicit TAutomataForm(const TSession &session, QWidget *parent = nullptr);
  ~TAutomataForm() override;

  // The game is at `tick` now (latest: the newest tick played); `status` says
  // how the run stands. Samples the bot and draws what changed.
  void ShowTick(uint64_t tick, bool latest, const QString &status);
  // Shows the next bot of the game (F4), when it has two.
  void ShowOtherBot();
  // Says what a reload of the bots did (F5): the error that kept the old
  // bot, or where the new game first differs, which rule ran otherwise then
  // and what differed (positions in two decimals), with a button to show
  // that tick and one to copy it with the positions to the last bit (also
  // the note's tooltip).
  void ShowReload(const TSession::TReload &reload);
  // The game went on from tick `tick` (P), dropping the later ticks: a
  // reload's note says which of the ticks it played are gone.
  void Branched(uint64_t tick);
  // The slot of the bot shown.
  int BotSlot() const { return slot_; }
  // The automaton on the page shown, or -1 when all stand on one page.
  int ShownAutomaton() const { return graphs_->Pages() > 1 ? graphs_->Page() : -1; }
  const TAutomataPicture &Picture() const { return picture_; }
  TGraphsView *Graphs() const { return graphs_; }
  // The tabs of the pages of the automata (hidden when they stand on one).
  QTabBar *Pages() const { return pages_; }
  TTimelinePanel *Timeline() const { return timelinePanel_; }
  QTextBrowser *Legend() const { return legend_; }
  // The keys this window hands to the main window.
  TKeyRelay &KeyRelay() const { return *relay_; }

  // The default size, placed right of the main window's outer frame, or where
  // most of it shows on the screen that holds the main window. frame: what a
  // window manager's frame adds to a window's size (it is not known for this
  // window before it is shown).
  void PlaceBeside(const QRect &mainFrame, QSize frame);

 signals:
  // An entry of the timeline was chosen: show the game right after the tick.
  void TickChosen(uint64_t tick);
  // The window shows the automata of the bot in `slot`: automaton
  // `automaton` on a page of its own, or all of them (-1).
  void AutomatonShown(int slot, int automaton);

 private:
  // The graphs and the legend of the bot shown, when it changed.
  void FollowBot();
  // The picture of the tick shown, sampled and drawn.
  void Sample();
  // The legend of the bot shown (of the page's automaton, with pages).
  void ShowLegend();
  // The note of the last reload, as the game stands now.
  void SayReload();
  // Says AutomatonShown when what is shown changed.
  void TellShown();

  const TSession &session_;
  int slot_ = -1;
  uint64_t tick_ = 0;
  QString status_;
  QLabel *botLabel_;
  QPushButton *otherBot_;
  QLabel *reload_;
  QPushButton *showDifference_;
  uint64_t difference_ = 0;
  // The first difference with its positions to the last bit (the note's
  // tooltip), and the button that copies it.
  QPushButton *copyExact_;
  QString exact_;
  TGraphsView *graphs_;
  QTabBar *pages_;
  TTimelinePanel *timelinePanel_;
  QTextBrowser *legend_;
  TKeyRelay *relay_;
  std::shared_ptr<const TBotRules> legendBot_;  // the bot of the legend and the tabs
  std::optional<TSession::TReload> lastReload_;
  // The tick the game went on from since the last reload, dropping the
  // later ticks of those it played (the earliest, after several).
  std::optional<uint64_t> droppedAfter_;
  int shownSlot_ = -2, shownAutomaton_ = -2;  // as last said by AutomatonShown
  TAutomataPicture picture_;
};

// The default client size of the Automata window.
constexpr int AutomataWidth = 680;
constexpr int AutomataHeight = 880;

// Where a window of the outer size goes: at `wanted` if it lies wholly in
// `available`, else moved (and, if it is larger, made smaller) so that as much
// of it as can shows. Returns the outer rectangle.
QRect PlaceOnScreen(QSize outer, QPoint wanted, const QRect &available, QSize minimum);

// What the legend says, from the bot's tables: every event, state, input and
// action of each automaton with its meaning, what can never happen, and the
// bot's inputs.
// With `only`, the legend of that automaton alone (and the bot's inputs).
QString LegendHtml(const TBotRules &bot);
QString LegendHtml(const TBotRules &bot, const TBotAnalysis &analysis, int only = -1);
