#pragma once
// How the windows report an error that game code raised inside a handler: on
// stderr and in an error dialog. One dialog at a time: errors raised while it
// is open are counted and summed up on stderr when it closes, so a tick that
// fails every time can neither pile up dialogs nor flood the terminal.
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <string>

class TErrorDialogs : public QObject {
  Q_OBJECT

 public:
  // parent: the window the dialogs belong to.
  explicit TErrorDialogs(QWidget *parent);

  void Show(const std::string &message);
  // The dialog on screen, or nullptr.
  QMessageBox *Dialog() const { return dialog_ && dialog_->isVisible() ? dialog_.data() : nullptr; }

 private:
  QWidget *parent_;
  QPointer<QMessageBox> dialog_;
  int unshown_ = 0;
  std::string lastUnshown_;
};
