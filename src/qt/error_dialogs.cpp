#include "qt/error_dialogs.h"

#include <iostream>

TErrorDialogs::TErrorDialogs(QWidget *parent) : QObject(parent), parent_(parent) {}

void TErrorDialogs::Show(const std::string &message) {
  if (Dialog()) {
    ++unshown_;
    lastUnshown_ = message;
    return;
  }
  std::cerr << "skirmo: " << message << std::endl;
  auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Skirmo error"), QString::fromStdString(message),
                              QMessageBox::Ok, parent_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  connect(box, &QDialog::finished, this, [this] {
    if (unshown_ > 0)
      std::cerr << "skirmo: " << unshown_ << " more error(s) while the error dialog was open, the last: " << lastUnshown_
                << std::endl;
    unshown_ = 0;
  });
  dialog_ = box;
  // Shown, not run: the frame loop goes on while the dialog is open, and no
  // nested event loop can re-enter a handler.
  box->show();
}
