#include "qt/logform.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "qt/keymap.h"

namespace {
// How long after creation late window frames still move the log window.
constexpr qint64 SettleMs = 3000;
}  // namespace

TLogForm::TLogForm(QWidget *mainForm, QWidget *parent)
    : QWidget(parent, Qt::Tool),
      LogMemo(new TLogMemoView(QStringLiteral("Program Log"), this)),
      Status(new QLabel(this)),
      main_(mainForm),
      relay_(new TKeyRelay(this)) {
  setWindowTitle(QStringLiteral("Log"));
  resize(380, OuterHeight);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(LogMemo, 1);
  layout->addWidget(Status);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setWordWrap(true);
  Status->setTextFormat(Qt::PlainText);
  Status->setContentsMargins(4, 1, 4, 1);

  LogMemo->setObjectName(QStringLiteral("LogMemo"));
  LogMemo->setFrameShape(QFrame::NoFrame);
  LogMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Arial as the log was designed; where Arial itself is missing (as on
  // Debian), Liberation Sans, made to Arial's metrics, which the game's
  // packages bring.
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  font.setBold(true);
  LogMemo->setFont(font);
  QPalette palette = LogMemo->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, QColor(0x00, 0x00, 0x80));
    palette.setColor(group, QPalette::Text, QColor(0x00, 0xFF, 0x00));
  }
  LogMemo->setPalette(palette);

  relay_->Watch(this);
  relay_->Watch(LogMemo, true);

  FormCreate();
}

TLogForm::~TLogForm() {
  if (main_) main_->removeEventFilter(this);
}

void TLogForm::FormCreate() {
  sinceCreate_.start();
  settled_ = false;
  PlaceUnderMain();
  if (main_) main_->installEventFilter(this);
  installEventFilter(this);
}

void TLogForm::PlaceUnderMain() {
  if (!main_ || placing_) return;
  placing_ = true;
  const QRect outer = main_->frameGeometry();
  // Our own frame: what the outer size adds to the client size.
  const int frameW = frameGeometry().width() - width();
  const int frameH = frameGeometry().height() - height();
  const QSize client(outer.width() - frameW, OuterHeight - frameH);
  if (size() != client) resize(client);
  const QPoint topLeft(outer.left(), outer.top() + outer.height());
  if (frameGeometry().topLeft() != topLeft) move(topLeft);  // move() places the outer frame
  placed_ = true;
  placedAt_ = topLeft;
  placedFrame_ = FrameMargins();
  const bool framesKnown = main_->frameGeometry() != main_->geometry() && frameGeometry() != geometry();
  if (framesKnown) settled_ = true;
  placing_ = false;
}

QMargins TLogForm::FrameMargins() const {
  const QRect outer = frameGeometry(), inner = geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

bool TLogForm::MovedByUser() const {
  return placed_ && !placing_ && FrameMargins() == placedFrame_ && frameGeometry().topLeft() != placedAt_;
}

bool TLogForm::eventFilter(QObject *watched, QEvent *event) {
  if ((watched == main_ || watched == this) && !settled_ && sinceCreate_.elapsed() < SettleMs) {
    const auto type = event->type();
    if (watched == this && type == QEvent::Move && MovedByUser()) {
      settled_ = true;  // where the user puts the window, it stays
    } else if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && !placePending_) {
      // Placed once the event has been handled: while a window is being
      // shown, its frame and its position do not agree yet.
      placePending_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            placePending_ = false;
            if (!settled_) PlaceUnderMain();
          },
          Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TLogForm::ShowStatus(const QString &status) {
  if (Status->text() != status) Status->setText(status);
}

void TLogForm::FormClose() { emit Closed(); }

void TLogForm::closeEvent(QCloseEvent *event) {
  event->accept();  // hidden, as a secondary window is
  FormClose();
}
