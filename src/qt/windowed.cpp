#include "qt/windowed.h"

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "log/writelog.h"
#include "qt/first_frame.h"
#include "qt/logform.h"
#include "qt/mainform.h"
#include "replay/script.h"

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

// The game's log, the main window, the log window under it, and the
// Automata window when asked for; the main window alone ends the program.
struct TWindows {
  std::unique_ptr<TGameLog> log;
  std::unique_ptr<TMainForm> main;
  std::unique_ptr<TLogForm> logForm;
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
  setup.Log = w.log.get();
  w.main = std::make_unique<TMainForm>(setup);
  w.main->Stats = run.Stats;
  QObject::connect(w.main.get(), &TMainForm::GameClosed, &app, &QCoreApplication::quit);
  w.logForm = std::make_unique<TLogForm>(w.main.get());
  w.log->SetMemo(w.logForm->LogMemo);
  if (run.At) w.main->OpenAt(*run.At);
  // The log window is shown by TFirstFrame, after the first frame.
  w.logForm->LogMemo->HoldText(true);
  w.main->show();
  w.firstFrame = std::make_unique<TFirstFrame>(*w.main, *w.logForm, run.Stats);
  if (run.ShowAutomata) w.main->ShowAutomata();
  w.main->raise();
  w.main->activateWindow();
  return w;
}

void CloseWindows(TWindows &w, const TWindowedRun &run) {
  w.firstFrame.reset();
  if (!w.main->Closed()) w.main->FormClose();
  if (run.Recording) *run.Recording = w.main->Session().Recording();
  w.log->SetMemo(nullptr);
  w.logForm.reset();  // it watches the main window
  w.main.reset();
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
      std::fprintf(stderr, "skirmo: seed %u (skirmo --seed %u gives this arena again)\n", run.Seed, run.Seed);

    TWindows windows = OpenWindows(app, run);
    status = app.exec();
    CloseWindows(windows, run);
  }
  return status;
}
