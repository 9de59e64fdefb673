#include "app/windowed.h"

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/mainform.h"
#include "log/logform.h"
#include "objects/gameobject.h"
#include "replay/key_mask.h"
#include "replay/recorder.h"
#include "replay/script_player.h"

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

}  // namespace

int RunWindowed(const char *programName, const TWindowedRun &run) {
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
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

    // The main window alone ends the program, whatever other windows are up.
    app.setQuitOnLastWindowClosed(false);
    auto mainForm = std::make_unique<TMainForm>(run.Seed);
    mainForm->Stats = run.Stats;
    std::unique_ptr<TScriptPlayer> replay;
    if (run.Replay) {
      replay = std::make_unique<TScriptPlayer>(*run.Replay);
      mainForm->KeyboardDrivesGame = false;
      mainForm->BeforeTick = [&replay] {
        unsigned keys;
        if (!replay->Next(keys)) {
          std::fprintf(stderr, "skirmo: the replay ended after %llu ticks; Escape closes the window\n",
                       static_cast<unsigned long long>(replay->Played()));
          return false;
        }
        ApplyKeyMask(keys);
        return true;
      };
    } else if (run.Recorder) {
      mainForm->BeforeTick = [recorder = run.Recorder] {
        recorder->RecordTick(CurrentKeyMask());
        return true;
      };
    }
    QObject::connect(mainForm.get(), &TMainForm::GameClosed, &app, &QCoreApplication::quit);
    auto logForm = std::make_unique<TLogForm>(mainForm.get());
    logForm->show();
    mainForm->show();
    if (run.ShowAutomata) mainForm->ShowAutomata();
    mainForm->raise();
    mainForm->activateWindow();
    status = app.exec();

    if (!mainForm->Closed()) CloseGame();
    logForm.reset();  // it watches the main window
    mainForm.reset();
  }
  // The objects went with the main window's close; now the registry's storage.
  ResetRegistry();
  return status;
}
