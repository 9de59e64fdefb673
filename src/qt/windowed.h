#pragma once
// The game's windows, assembled in one place, and the program with them.
//
// TGameWindows makes the three windows and every connection between them;
// none of the windows knows another. The main window (TMainForm) plays the
// game, keeps the key table and draws the arena; the log window (TLogForm)
// sits under it; the Automata window (TAutomataForm) is made when it is first
// shown and stands beside it. The connections:
//  - the keys that the log and Automata windows hand on go to the main window
//    (HandedKeyDown, HandedKeyUp), so every key works from every window;
//  - when the focus goes to none of the three, every key held is let go (its
//    release will not come to the game);
//  - F2 from the main window shows or hides the Automata window, F4 makes it
//    show the other bot while it is on the screen, and F5's outcome is shown
//    in it (shown if it was not);
//  - the tick the main window shows goes to the Automata window, and a tick
//    chosen there (the timeline, the reload's button) to the main window;
//  - closing the log window closes the game; closing the game hides the
//    Automata window;
//  - F6 shows or hides the bot editor (TBotEditor), made when first shown
//    with the text of the bot in slot 1; its text, once it reads without
//    errors, is played against as F5 plays against a file, and its F2 to F5
//    go to the main window; the game does not close while the editor holds
//    changes that are not saved, unless the person at it says so.
//
// RunWindowed is the program with its windows: the application object, the
// windows, and the event loop until the main window closes. Where no display
// can be opened it prints one line on stderr, "skirmo: cannot open a
// display: <reason>", and the process exits with status 1.
#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/start.h"
#include "replay/script.h"
#include "session/session.h"

class QWindow;
class TAutomataForm;
class TBotEditor;
class TFrameStats;
class TKeyRelay;
class TLogFile;
class TLogForm;
class TMainForm;

class TGameWindows : public QObject {
  Q_OBJECT

 public:
  // Starts the game in the main window (its timer running) with the log
  // window under it; neither is shown yet.
  explicit TGameWindows(const TSession::TSetup &setup);
  ~TGameWindows() override;

  TMainForm &Main() const { return *main_; }
  TLogForm &Log() const { return *log_; }
  // nullptr until first shown.
  TAutomataForm *Automata() const { return automata_.get(); }

  // Shows the Automata window (made and placed beside the main window the
  // first time), or hides it when it is on the screen (F2).
  void ShowAutomata();
  void ToggleAutomata();
  // Shows the bot editor (made the first time, with the text of the bot it
  // edits), or hides it (F6). Edit opens the file in it (skirmo --edit FILE):
  // a file that does not read as a bot opens all the same, to be mended; a
  // missing one opens as a new bot to be saved there.
  void ShowEditor();
  void ToggleEditor();
  void Edit(const std::string &path);
  // nullptr until first shown.
  TBotEditor *Editor() const { return editor_.get(); }
  // The slot of the bot the editor edits.
  static constexpr int EditedSlot = 1;

 private:
  void TakeKeys(TKeyRelay &relay);
  void ShowOtherBot();
  void ShowReload(const TSession::TReload &reload);
  // The focus went to another window (nullptr: none of this program's).
  void FocusMoved(QWindow *focus);
  bool eventFilter(QObject *watched, QEvent *event) override;

  // In this order: the Automata window watches the game, the log window the
  // main window's place; both go first.
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TLogForm> log_;
  std::unique_ptr<TAutomataForm> automata_;
  std::unique_ptr<TBotEditor> editor_;
  bool editing_ = false;  // the reload under way is the editor's text
};

struct TWindowedRun {
  // The word that starts the commands the windows print (as the shell finds
  // the program), and the recording replayed as one word for the shell.
  std::string Program = "skirmo";
  std::string ReplayWord;
  uint32_t Seed = 0;
  TLineup Lineup;
  const TScript *Replay = nullptr;  // the keys of every tick come from here
  TLogFile *LogFile = nullptr;      // log.txt (not owned), or nullptr
  TFrameStats *Stats = nullptr;
  // The seed came from the clock: say it on stderr once the display is open,
  // so that the arena can be had again with --seed.
  bool AnnounceSeed = false;
  bool ShowAutomata = false;  // the Automata window from the start
  std::string Edit;           // --edit FILE: the bot editor from the start, with FILE
  // The replay is a game of two bots to its tick limit, as a tournament
  // plays it (--versus A B --seed S --ticks T): its end says who won.
  bool Match = false;
  // Open paused right after this tick (--at); the ticks up to it are played
  // without a word to the log window or log.txt.
  std::optional<uint64_t> At;
  // Set when the windows close: the game as finally played (its seed and the
  // keys of every tick), when a game was started.
  std::optional<TScript> *Recording = nullptr;
  // A descriptor that becomes readable when the game is to end (a signal):
  // the windows close then as Escape closes them. -1: none.
  int StopFd = -1;
};

int RunWindowed(const char *programName, const TWindowedRun &run);
