#pragma once
// The log window: a small resizable tool window under the main window whose
// memo shows WriteLog's lines. Closing it closes the main window.
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include "log/memo.h"

// WriteLog's view of a QPlainTextEdit: one memo line per text block.
class TQtLogMemo : public TLogMemo {
 public:
  explicit TQtLogMemo(QPlainTextEdit &edit) : edit_(edit) {}
  int LineCount() const override;
  void DeleteFirstLine() override;
  void AddLine(const std::string &utf8) override;

 private:
  QPlainTextEdit &edit_;
};

class TLogForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int OuterHeight = 151;

  // mainForm: the window to sit under and to close; it must outlive this one.
  // While the log window exists, WriteLog writes into its memo.
  explicit TLogForm(QWidget *mainForm, QWidget *parent = nullptr);
  ~TLogForm() override;

  void FormCreate();
  void FormClose();

  QPlainTextEdit *LogMemo;
  TQtLogMemo &Memo() { return memo_; }

 protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void PlaceUnderMain();

  QPointer<QWidget> main_;
  TQtLogMemo memo_;
  // A window manager adds the frames only after the windows are mapped; the
  // placement is redone as they arrive, for a short while after creation.
  QElapsedTimer sinceCreate_;
  bool settled_ = false;
  bool placing_ = false;
  bool placePending_ = false;
};
