#include "qt/windowed.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "log/writelog.h"
#include "qt/automataform.h"
#include "bot/builtin.h"
#include "qt/bot_editor.h"
#include "qt/first_frame.h"
#include "qt/keymap.h"
#include "qt/logform.h"
#include "qt/mainform.h"
#include "replay/script.h"

TGameWindows::TGameWindows(const TSession::TSetup &setup)
    : main_(std::make_unique<TMainForm>(setup)), log_(std::make_unique<TLogForm>(main_.get())) {
  TakeKeys(log_->KeyRelay());
  connect(log_.get(), &TLogForm::Closed, main_.get(), &QWidget::close);
  connect(main_.get(), &TMainForm::GameClosed, this, [this] {
    if (automata_) automata_->hide();
    // The game is over: the editor may close with it (the application's
    // quit closes every window, and one that refuses keeps it running).
    if (editor_) editor_->CloseWithTheGame();
  });
  connect(main_.get(), &TMainForm::Branched, this, [this](uint64_t tick) {
    if (automata_) automata_->Branched(tick);
  });
  connect(main_.get(), &TMainForm::AutomataKey, this, &TGameWindows::ToggleAutomata);
  connect(main_.get(), &TMainForm::OtherBotKey, this, &TGameWindows::ShowOtherBot);
  connect(main_.get(), &TMainForm::BotsReloaded, this, &TGameWindows::ShowReload);
  connect(main_.get(), &TMainForm::TickShown, log_.get(),
          [log = log_.get()](uint64_t, bool, const QString &status) { log->ShowStatus(status); });
  main_->TellViews();
  connect(main_.get(), &TMainForm::EditorKey, this, &TGameWindows::ToggleEditor);
  main_->installEventFilter(this);
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TGameWindows::FocusMoved);
}

TGameWindows::~TGameWindows() {
  if (main_) main_->removeEventFilter(this);
}

void TGameWindows::TakeKeys(TKeyRelay &relay) {
  connect(&relay, &TKeyRelay::KeyDown, main_.get(), &TMainForm::HandedKeyDown);
  connect(&relay, &TKeyRelay::KeyUp, main_.get(), &TMainForm::HandedKeyUp);
}

void TGameWindows::ShowAutomata() {
  if (main_->Closed()) return;
  if (!automata_) {
    automata_ = std::make_unique<TAutomataForm>(main_->Session());
    connect(main_.get(), &TMainForm::TickShown, automata_.get(), &TAutomataForm::ShowTick);
    connect(automata_.get(), &TAutomataForm::TickChosen, main_.get(), &TMainForm::ShowTick);
    // Jumps to a transition look for those of the automata shown.
    connect(automata_.get(), &TAutomataForm::AutomatonShown, main_.get(), &TMainForm::SetJumpAutomaton);
    TakeKeys(automata_->KeyRelay());
    automata_->PlaceBeside(main_->frameGeometry(), main_->frameGeometry().size() - main_->size());
  }
  automata_->show();
  main_->SetJumpAutomaton(automata_->BotSlot(), automata_->ShownAutomaton());
  main_->TellViews();
}

void TGameWindows::ToggleAutomata() {
  if (automata_ && automata_->isVisible()) {
    automata_->hide();
    main_->SetJumpAutomaton(-1, -1);  // hidden: transitions of every automaton
  } else {
    ShowAutomata();
  }
}

void TGameWindows::ShowOtherBot() {
  if (automata_ && automata_->isVisible()) automata_->ShowOtherBot();
}

void TGameWindows::ShowReload(const TSession::TReload &reload) {
  ShowAutomata();
  if (automata_) automata_->ShowReload(reload);
  if (editor_ && editing_) {
    QString words, brief;
    if (!reload.Error.empty()) {
      words = QStringLiteral("The game was not played again: %1.").arg(QString::fromStdString(reload.Error));
      brief = QStringLiteral("not played again");
    } else if (reload.FirstDifference) {
      words = QStringLiteral("The game was played again against this text to tick %1: it first differs at tick %2 "
                             "(the Automata window says why; G shows it).")
                  .arg(reload.Tick)
                  .arg(*reload.FirstDifference);
      brief = QStringLiteral("played again: it first differs at tick %1").arg(*reload.FirstDifference);
    } else {
      words = QStringLiteral("The game was played again against this text to tick %1: the same game to the last bit.")
                  .arg(reload.Tick);
      brief = QStringLiteral("played again: the same game");
    }
    editor_->SetGameWords(words, brief);
  }
}

void TGameWindows::ShowEditor() {
  if (main_->Closed()) return;
  if (!editor_) {
    editor_ = std::make_unique<TBotEditor>();
    const TLineup &lineup = main_->Session().Lineup();
    const std::shared_ptr<const TBotRules> &bot = EditedSlot == 0 ? lineup.Slot0 : lineup.Slot1;
    if (!bot) {
      const std::string_view text = BuiltinBotShared()->Text;
      editor_->ShowText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                        QStringLiteral("builtin"), true);
    } else {
      // A bot carried by a recording has no file of its own: its text opens
      // as a new bot's.
      const bool own = bot->Origin.Kind == TBotOrigin::File;
      const std::string_view path = bot->Origin.Path;
      editor_->ShowText(QString::fromUtf8(bot->Text.data(), static_cast<qsizetype>(bot->Text.size())),
                        own ? QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())) : QString());
    }
    connect(editor_.get(), &TBotEditor::KeyDown, main_.get(), &TMainForm::HandedKeyDown);
    connect(editor_.get(), &TBotEditor::KeyUp, main_.get(), &TMainForm::HandedKeyUp);
    connect(editor_.get(), &TBotEditor::EditorKey, this, &TGameWindows::ToggleEditor);
    connect(editor_.get(), &TBotEditor::BotEdited, this, [this](std::shared_ptr<const TBotRules> edited) {
      const QString path = editor_->Path();
      const std::string words =
          "the edited text of " + (path.isEmpty() ? std::string(NewBotName) : path.toStdString());
      editing_ = true;
      main_->PlayAgainst(std::move(edited), EditedSlot, words);
      editing_ = false;
    });
    // Beside the main window, and beside the Automata window when it is on
    // the screen, as far as the screen reaches.
    QRect beside = main_->frameGeometry();
    if (automata_ && automata_->isVisible()) beside = beside.united(automata_->frameGeometry());
    QScreen *screen = QGuiApplication::screenAt(beside.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const int x = std::max(available.left(), std::min(beside.right() + 1, available.right() - editor_->width()));
    editor_->move(x, std::max(available.top(), beside.top()));
  }
  editor_->show();
  editor_->raise();
  editor_->activateWindow();
}

void TGameWindows::ToggleEditor() {
  if (editor_ && editor_->isVisible())
    editor_->hide();
  else
    ShowEditor();
}

void TGameWindows::Edit(const std::string &path) {
  ShowEditor();
  if (!editor_) return;
  const QString name = QString::fromStdString(path);
  if (editor_->Path() == name) return;  // the game's bot already
  if (!std::filesystem::exists(path)) {
    editor_->New(name);
    return;
  }
  editor_->Open(name);
}

bool TGameWindows::eventFilter(QObject *watched, QEvent *event) {
  // The game does not close while the editor holds changes not saved, unless
  // the person at it says so.
  if (watched == main_.get() && event->type() == QEvent::Close && editor_ && !main_->Closed() &&
      !editor_->MayClose(QStringLiteral("quit"))) {
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void TGameWindows::FocusMoved(QWindow *focus) {
  if (main_->Closed()) return;
  const auto ours = [focus](const QWidget *w) { return w && w->windowHandle() == focus; };
  if (focus && (ours(main_.get()) || ours(log_.get()) || ours(automata_.get()) || ours(editor_.get()))) return;
  // The release of a key held now would go to a window that keeps it.
  main_->ReleaseKeys();
}

namespace {

// Messages that Qt gives while it opens the display are held back: if the
// display cannot be opened they only explain why, in the one line we print;
// if it can, they are passed on as usual.
std::vector<std::string> StartupMessages;
std::string StartupFirstLine;  // the first of them, without its category
QtMessageHandler PreviousHandler = nullptr;

void NoDisplay(const std::string &reason) {
  std::fprintf(stderr, "skirmo: cannot open a display: %s\n", reason.c_str());
  std::fflush(stderr);
}

void StartupHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  const std::string text = message.toStdString();
  if (type != QtFatalMsg) {
    const bool named = context.category && std::string(context.category) != "default";
    StartupMessages.push_back(named ? std::string(context.category) + ": " + text : text);
    if (StartupFirstLine.empty()) StartupFirstLine = text.substr(0, text.find('\n'));
    return;
  }
  // The platform plugin could not be started; its own message runs over
  // several lines, so the first thing Qt said is the better reason.
  std::string reason = StartupFirstLine.empty() ? text.substr(0, text.find('\n')) : StartupFirstLine;
  NoDisplay(reason);
  _exit(1);
}

bool Set(const char *name) { return !qEnvironmentVariableIsEmpty(name); }

// Qt reads the display's name from the environment; with none set, it would
// only fail later with a long message.
bool DisplayNamed() { return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

// The game's log and its windows; the main window alone ends the program.
struct TWindows {
  std::unique_ptr<TGameLog> log;
  std::unique_ptr<TGameWindows> windows;
  std::unique_ptr<TFirstFrame> firstFrame;
};

TWindows OpenWindows(QApplication &app, const TWindowedRun &run) {
  TWindows w;
  // The memo comes with the log window; nothing is logged before the first tick.
  w.log = std::make_unique<TGameLog>(nullptr, run.LogFile);
  app.setQuitOnLastWindowClosed(false);
  TSession::TSetup setup;
  setup.Seed = run.Seed;
  setup.Lineup = run.Lineup;
  setup.Replay = run.Replay;
  setup.Match = run.Match;
  setup.Program = run.Program;
  setup.ReplayWord = run.ReplayWord;
  setup.Log = w.log.get();
  w.windows = std::make_unique<TGameWindows>(setup);
  TMainForm &main = w.windows->Main();
  main.Stats = run.Stats;
  QObject::connect(&main, &TMainForm::GameClosed, &app, &QCoreApplication::quit);
  w.log->SetMemo(w.windows->Log().LogMemo);
  if (run.At) {
    // Progress on stderr once the ticks before the first frame take longer
    // than a second: a bar on a terminal, a line every tenth otherwise.
    const auto start = std::chrono::steady_clock::now();
    const uint64_t to = *run.At;
    const bool tty = isatty(STDERR_FILENO) != 0;
    uint64_t tenths = 0;
    bool shown = false;
    main.OpenAt(to, [&](uint64_t latest) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (seconds < 1 || to == 0) return;
      const uint64_t tenth = latest * 10 / to;
      if (!tty && tenth <= tenths) return;
      tenths = tenth;
      const double left = static_cast<double>(to - latest) * seconds / static_cast<double>(latest);
      std::fprintf(stderr, "%sskirmo: --at %llu: %llu ticks played (%llu%%), %.0f s left%s", tty ? "\r" : "",
                   static_cast<unsigned long long>(to), static_cast<unsigned long long>(latest),
                   static_cast<unsigned long long>(latest * 100 / to), left, tty ? " " : "\n");
      shown = true;
    });
    if (shown && tty) std::fputc('\n', stderr);
  }
  // The log window is shown by TFirstFrame, after the first frame.
  w.windows->Log().LogMemo->HoldText(true);
  main.show();
  w.firstFrame = std::make_unique<TFirstFrame>(main, w.windows->Log(), run.Stats);
  if (run.ShowAutomata) w.firstFrame->ShowThen([windows = w.windows.get()] { windows->ShowAutomata(); });
  if (!run.Edit.empty())
    w.firstFrame->ShowThen([windows = w.windows.get(), path = run.Edit] { windows->Edit(path); });
  main.raise();
  main.activateWindow();
  return w;
}

void CloseWindows(TWindows &w, const TWindowedRun &run) {
  w.firstFrame.reset();
  TMainForm &main = w.windows->Main();
  if (!main.Closed()) main.FormClose();
  if (run.Recording) *run.Recording = main.Session().Recording();
  w.log->SetMemo(nullptr);
  w.windows.reset();
  w.log.reset();
}

}  // namespace

int RunWindowed(const char *programName, const TWindowedRun &run) {
  if (!DisplayNamed()) {
    NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return 1;
  }
  // The arena is drawn pixel for pixel; a desktop scale factor would blur it.
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

  int status = 0;
  {
    PreviousHandler = qInstallMessageHandler(StartupHandler);
    // Our own command line is read already; Qt gets none of it.
    int argc = 1;
    char *argv[] = {const_cast<char *>(programName), nullptr};
    QApplication app(argc, argv);
    qInstallMessageHandler(PreviousHandler);
    for (const std::string &text : StartupMessages) std::fprintf(stderr, "%s\n", text.c_str());
    StartupMessages.clear();
    if (run.AnnounceSeed)
      std::fprintf(stderr, "skirmo: seed %u (%s --seed %u gives this arena again)\n", run.Seed, run.Program.c_str(),
                   run.Seed);

    TWindows windows = OpenWindows(app, run);
    std::unique_ptr<QSocketNotifier> stop;
    if (run.StopFd >= 0) {
      stop = std::make_unique<QSocketNotifier>(run.StopFd, QSocketNotifier::Read);
      QObject::connect(stop.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    status = app.exec();
    CloseWindows(windows, run);
  }
  return status;
}
