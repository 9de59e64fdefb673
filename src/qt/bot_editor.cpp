/*
 * Edits the text of a bot and reads it in the background while the user types. A change raises
 * generation_ and starts pause_; when that timer fires, StartCheck() hands a copy of the text to
 * another thread, and Poll() collects the result on the window's own thread. A result for an older
 * generation is dropped; a current one fills marks_, from which the error list, the underlines,
 * the margin and the tooltips are drawn. A text without errors that differs from lastHanded_ goes
 * out through BotEdited, and SetGameWords() brings words about the game back into the status line
 * and the title.
 */
#include "qt/bot_editor.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <chrono>

#include "base/safe_write.h"
#include "base/textfile.h"
#include "bot/botfile.h"
#include "qt/game_keys.h"
#include "qt/keymap.h"

namespace {

// The pause in typing after which the text is read.
constexpr int PauseMs = 300;

// What File > New starts from: a bot that reads, to be changed.
const char *const Template =
    "# A new bot: it looks around when it is shot at or hurt, and attacks what it sees.\n"
    "automaton Top \"Верх\"\n"
    "  action z1 = look-around\n"
    "  action z2 = steer, step, fire\n"
    "  state 0 \"looks around\" entry z1\n"
    "    on e1, e2 / z1\n"
    "    on e3 -> 1\n"
    "  state 1 \"attacks\"\n"
    "    on any / z2\n"
    "    on e5, e6, e7 -> 0\n";

QColor ErrorInk() { return QColor(0xD0, 0x10, 0x10); }
QColor NeverInk() { return QColor(0x90, 0x90, 0x90); }

// The margin of line numbers: the text edit paints it.
class TMargin : public QWidget {
 public:
  // The margin is a child of the edit it draws for, so edit_ outlives it. It holds no line data of
  // its own: both its width and its painting come from the edit.
  explicit TMargin(TBotTextEdit *edit) : QWidget(edit), edit_(edit) {}
  QSize sizeHint() const override { return QSize(edit_->MarginWidth(), 0); }

 protected:
  void paintEvent(QPaintEvent *event) override { edit_->PaintMargin(event); }

 private:
  TBotTextEdit *edit_;
};

// The character positions in a block of the bytes Column..EndColumn of its
// UTF-8 text (both from 1).
std::pair<int, int> CharactersOf(const QString &line, size_t column, size_t endColumn) {
  // Both columns must be at least 1, since column - 1 is unsigned; callers check Column > 0 first.
  // The end is exclusive. In the line "Верх" x, quotes included, each Cyrillic letter takes two
  // bytes, so x is byte column 12 but character 7: columns 12 and 13 give {7, 8}.
  const QByteArray bytes = line.toUtf8();
  const auto chars = [&](size_t byte) {
    // A column past the end of the line is cut to its length, so marks made for a longer version
    // of the line still give positions inside it.
    byte = std::min<size_t>(byte, static_cast<size_t>(bytes.size()));
    return QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(byte)).size();
  };
  return {static_cast<int>(chars(column - 1)), static_cast<int>(chars(endColumn - 1))};
}

}  // namespace

// ---- the colours of the grammar ---------------------------------------------

TBotHighlighter::TBotHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

// Each line is coloured by itself, with no state carried over from the line before, so a quote
// left open does not reach into the next line.
void TBotHighlighter::highlightBlock(const QString &text) {
  struct TRule {
    QRegularExpression Pattern;
    QTextCharFormat Format;
  };
  // Built at the first call and kept, because compiling the patterns for each highlighted line
  // would be slow.
  static const std::vector<TRule> rules = [] {
    auto format = [](const QColor &ink, bool bold = false, bool italic = false) {
      QTextCharFormat f;
      f.setForeground(ink);
      if (bold) f.setFontWeight(QFont::Bold);
      f.setFontItalic(italic);
      return f;
    };
    return std::vector<TRule>{
        {QRegularExpression(QStringLiteral("\\b(automaton|input|action|state|on|nests|entry|any)\\b")),
         format(QColor(0x00, 0x30, 0xA0), true)},
        {QRegularExpression(QStringLiteral("\\be\\d+\\b")), format(QColor(0x80, 0x00, 0x80))},
        {QRegularExpression(QStringLiteral("\\b(and|or|not)\\b|[\\[\\]]")), format(QColor(0xA0, 0x50, 0x00))},
        {QRegularExpression(QStringLiteral("\\b[xz]\\d+\\b|\\b(start|pass)\\b|->|/")), format(QColor(0x00, 0x70, 0x30))},
        {QRegularExpression(QStringLiteral("\"[^\"]*\"?")), format(QColor(0x60, 0x40, 0x20), false, true)},
    };
  }();
  // The order of the rules matters: a later setFormat() replaces an earlier one on the same
  // characters. The quoted texts come last, so a keyword such as state inside quotes takes the
  // colour of the quotes.
  for (const TRule &rule : rules)
    for (auto it = rule.Pattern.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), rule.Format);
    }
  // A comment: '#' outside quotes, to the end of the line.
  bool quoted = false;
  // In on e1 "a # b" # c the '#' at position 9 is inside quotes and is passed over; the one at 14
  // starts the comment. This runs after the rules so that the comment's format covers whatever
  // they coloured behind the '#'.
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '#' && !quoted) {
      QTextCharFormat comment;
      comment.setForeground(QColor(0x70, 0x70, 0x70));
      comment.setFontItalic(true);
      setFormat(i, static_cast<int>(text.size()) - i, comment);
      break;
    }
  }
}

// ---- the text with its line numbers ------------------------------------------

TBotTextEdit::TBotTextEdit(QWidget *parent) : QPlainTextEdit(parent), margin_(new TMargin(this)) {
  QFont mono(QStringLiteral("Monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  setFont(mono);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(MarginWidth(), 0, 0, 0); });
  // When the text scrolls by dy, the margin's pixels are moved along with it; otherwise just the
  // strip beside the redrawn text is painted again.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
    if (dy)
      margin_->scroll(0, dy);
    else
      margin_->update(0, rect.y(), margin_->width(), rect.height());
  });
  // The signal above comes only when the number of lines changes, so the first width has to be set
  // here.
  setViewportMargins(MarginWidth(), 0, 0, 0);
}

int TBotTextEdit::MarginWidth() const {
  int digits = 1;
  // Counts the decimal digits of the last line number: 120 goes to 12 and then to 1, which gives 3
  // digits. An empty document still gets room for one.
  for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
  return 10 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void TBotTextEdit::resizeEvent(QResizeEvent *event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect r = contentsRect();
  // The margin fills the space that setViewportMargins() keeps free left of the text. It starts at
  // the same height as the viewport, which is why PaintMargin() can use the text's vertical
  // positions unchanged.
  margin_->setGeometry(QRect(r.left(), r.top(), MarginWidth(), r.height()));
}

void TBotTextEdit::PaintMargin(QPaintEvent *event) {
  QPainter p(margin_);
  p.fillRect(event->rect(), QColor(0xF0, 0xF0, 0xF0));
  // Starts at the first block in view and adds up block heights until it leaves the area to be
  // painted, so the cost depends on what is visible and not on the length of the text. Blocks
  // count from 0, line numbers from 1.
  QTextBlock block = firstVisibleBlock();
  int number = block.blockNumber() + 1;
  int top = static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = static_cast<int>(blockBoundingRect(block).height());
    if (block.isVisible()) {
      bool error = false;
      // marks_ is null until SetMarks() is called. Only errors colour the number; a mark for
      // something that can never happen leaves it grey.
      if (marks_)
        for (const TTextMark &m : *marks_)
          if (m.Error && m.Line == static_cast<size_t>(number)) error = true;
      p.setPen(error ? ErrorInk() : QColor(0x80, 0x80, 0x80));
      p.drawText(0, top, margin_->width() - 5, fontMetrics().height(), Qt::AlignRight, QString::number(number));
    }
    block = block.next();
    top += height;
    ++number;
  }
}

QString TBotTextEdit::MarkAt(const QTextCursor &cursor) const {
  if (!marks_) return QString();
  const size_t line = static_cast<size_t>(cursor.blockNumber()) + 1;
  const int at = cursor.positionInBlock();
  QString found;
  for (const TTextMark &m : *marks_) {
    if (m.Line != line) continue;
    if (m.Column > 0) {
      const auto [begin, end] = CharactersOf(cursor.block().text(), m.Column, m.EndColumn);
      // The position just after the last character still counts, and a mark of no width is treated
      // as one character wide: with begin and end both 7, positions 7 and 8 match.
      if (at < begin || at > std::max(end, begin + 1)) continue;
    }
    found += (found.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(m.Message);
  }
  return found;
}

bool TBotTextEdit::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    // cursorForPosition() expects viewport coordinates, which are shifted from the widget's own by
    // the margin, so the position is mapped from the screen.
    const QString tip = MarkAt(cursorForPosition(viewport()->mapFromGlobal(help->globalPos())));
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, this);
    return true;
  }
  return QPlainTextEdit::event(event);
}

// ---- the editor ---------------------------------------------------------------

TBotEditor::TBotEditor(QWidget *parent)
    : QWidget(parent, Qt::Window),
      text_(new TBotTextEdit(this)),
      highlighter_(new TBotHighlighter(text_->document())),
      list_(new QListWidget(this)),
      status_(new QLabel(this)),
      pause_(new QTimer(this)),
      poll_(new QTimer(this)) {
  setObjectName(QStringLiteral("BotEditor"));
  auto *bar = new QToolBar(this);
  const auto add = [&](const QString &name, const QKeySequence &keys, auto slot) {
    QAction *action = bar->addAction(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  add(QStringLiteral("New"), QKeySequence::New, [this] { New(); });
  add(QStringLiteral("Open"), QKeySequence::Open, [this] {
    // An empty name means the dialog was cancelled. The functions in ask_ can be replaced or left
    // empty, so each is tested before it is called.
    const QString name = ask_.OpenName ? ask_.OpenName() : QString();
    if (!name.isEmpty()) Open(name);
  });
  add(QStringLiteral("Save"), QKeySequence::Save, [this] { Save(); });
  add(QStringLiteral("Save As"), QKeySequence::SaveAs, [this] {
    const QString name = ask_.SaveName ? ask_.SaveName(path_) : QString();
    if (!name.isEmpty()) SaveAs(name);
  });
  bar->addSeparator();
  QAction *undo = add(QStringLiteral("Undo"), QKeySequence::Undo, [this] { text_->undo(); });
  QAction *redo = add(QStringLiteral("Redo"), QKeySequence::Redo, [this] { text_->redo(); });
  // undoAvailable and redoAvailable report changes only, so the state at the start is set by hand.
  undo->setEnabled(false);
  redo->setEnabled(false);
  connect(text_, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
  connect(text_, &QPlainTextEdit::redoAvailable, redo, &QAction::setEnabled);

  list_->setObjectName(QStringLiteral("Errors"));
  list_->setMaximumHeight(120);
  status_->setObjectName(QStringLiteral("EditorStatus"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(bar);
  layout->addWidget(text_, 1);
  layout->addWidget(list_);
  layout->addWidget(status_);
  resize(640, 720);

  // The text edit keeps a pointer to this vector. Poll() assigns new contents to the same object,
  // so the pointer stays valid and painting sees the latest marks.
  text_->SetMarks(&marks_);
  // The filter sees key events before the text edit does, which lets eventFilter() take the game's
  // function keys away from it.
  text_->installEventFilter(this);
  // A single shot makes isActive() false once the timer has fired; Checking() and CheckNow()
  // depend on that.
  pause_->setSingleShot(true);
  pause_->setInterval(PauseMs);
  // A std::future sends no signal when it is ready, so a short timer asks it. That keeps all work
  // on widgets in the thread of the window.
  poll_->setInterval(5);
  connect(pause_, &QTimer::timeout, this, &TBotEditor::StartCheck);
  connect(poll_, &QTimer::timeout, this, &TBotEditor::Poll);
  connect(text_, &QPlainTextEdit::textChanged, this, &TBotEditor::TextChanged);
  connect(text_->document(), &QTextDocument::modificationChanged, this, &TBotEditor::ShowTitle);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { GoToMark(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { GoToMark(list_->row(item)); });

  ask_.Unsaved = [this](const QString &what) {
    const auto button = QMessageBox::question(
        this, QStringLiteral("Skirmo"),
        QStringLiteral("%1 has changes that are not saved. Save them before you %2?").arg(FileName(), what),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return button == QMessageBox::Save ? TAnswer::Save : button == QMessageBox::Discard ? TAnswer::Discard : TAnswer::Cancel;
  };
  ask_.OpenName = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open a bot"), QString(), QStringLiteral("Bots (*.bot);;All files (*)"));
  };
  ask_.SaveName = [this](const QString &suggested) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save the bot as"), suggested, QStringLiteral("Bots (*.bot);;All files (*)"));
  };
  ask_.Tell = [this](const QString &message) { QMessageBox::warning(this, QStringLiteral("Skirmo"), message); };
  // Comes last because it needs the connections and timers above. The template counts as
  // unmodified here, unlike after New(), so closing or opening a file at once asks nothing.
  ShowText(QString::fromUtf8(Template), QString());
}

TBotEditor::~TBotEditor() {
  // A check under way reads only its own copy of the text: let it end.
  if (pending_.valid()) pending_.wait();
}

QString TBotEditor::FileName() const { return path_.isEmpty() ? QStringLiteral("The new bot") : path_; }

// Replaces the whole text and forgets everything said about the former one. lastHanded_ is cleared
// so that the first check without errors hands the new bot on, unless played says that the game
// has it already.
void TBotEditor::ShowText(const QString &text, const QString &path, bool readOnly, bool played) {
  path_ = path;
  readOnly_ = readOnly;
  lastHanded_.clear();
  gameWords_.clear();
  state_.clear();
  {
    // Without this, setPlainText() would run TextChanged(), which would show "Typing..." for a
    // text nobody typed. What is still needed from that slot, the new generation and the start of
    // the timer, is done below.
    const QSignalBlocker quiet(text_);
    text_->setPlainText(text);
  }
  text_->setReadOnly(readOnly);
  text_->document()->setModified(false);
  // Called directly because modificationChanged stays silent when the flag was already false,
  // while path_ and readOnly_ may have changed.
  ShowTitle();
  // The text the game plays already is checked, not handed on again.
  if (played) lastHanded_ = text.toStdString();
  // Makes a check still running on the former text out of date, so Poll() drops its result instead
  // of showing its marks here.
  ++generation_;
  pause_->start(0);
}

// True means that the present text may be given up. If the answer is to save, a save that fails or
// is cancelled gives false, so the text is kept; the same holds when there is no function to ask.
bool TBotEditor::MayClose(const QString &what) {
  if (!Modified()) return true;
  switch (ask_.Unsaved ? ask_.Unsaved(what) : TAnswer::Cancel) {
    case TAnswer::Save: return Save();
    case TAnswer::Discard: return true;
    case TAnswer::Cancel: return false;
  }
  return false;
}

bool TBotEditor::Open(const QString &path) {
  if (!MayClose(QStringLiteral("open another file"))) return false;
  std::string text;
  try {
    // The file is read before anything is replaced, so a failure leaves the present text, path and
    // marks as they were.
    text = ReadTextFile(path.toStdString(), BotFileText);
  } catch (const std::exception &e) {
    if (ask_.Tell) ask_.Tell(QString::fromStdString(e.what()));
    return false;
  }
  ShowText(QString::fromStdString(text), path, false, false);
  return true;
}

// With a path, a later Save() writes there without asking for a name; with an empty one it asks.
bool TBotEditor::New(const QString &path) {
  if (!MayClose(QStringLiteral("start a new bot"))) return false;
  ShowText(QString::fromUtf8(Template), path, false, false);
  // A new bot is a change of its own until it is saved.
  text_->document()->setModified(true);
  return true;
}

bool TBotEditor::Save() {
  // A read-only text is never written back to its own path from here: the user must choose a name,
  // and a cancelled choice returns false.
  if (path_.isEmpty() || readOnly_) {
    const QString name = ask_.SaveName ? ask_.SaveName(path_) : QString();
    return !name.isEmpty() && SaveAs(name);
  }
  return SaveAs(path_);
}

bool TBotEditor::SaveAs(const QString &path) {
  // An empty reason means success. path_, readOnly_ and the modified flag change only after that,
  // so a failed save leaves the text marked as unsaved under its old name.
  const std::string reason = WriteFileSafely(path.toStdString(), text_->toPlainText().toStdString());
  if (!reason.empty()) {
    if (ask_.Tell) ask_.Tell(QStringLiteral("%1 was not saved: %2").arg(path, QString::fromStdString(reason)));
    return false;
  }
  path_ = path;
  readOnly_ = false;
  text_->setReadOnly(false);
  text_->document()->setModified(false);
  ShowTitle();
  return true;
}

bool TBotEditor::Modified() const { return text_->document()->isModified(); }

// Puts the title together from path_, readOnly_, the modified flag and state_. Code that changes
// path_, readOnly_ or state_ must call this; the modified flag does so through its signal. For
// a.bot with unsaved changes and two errors, the title ends in "a.bot * - 2 errors: the game is
// left as it is".
void TBotEditor::ShowTitle() {
  QString title = QStringLiteral("Skirmo bot editor - ") + (path_.isEmpty() ? QStringLiteral("new bot") : path_);
  if (readOnly_) title += QStringLiteral(" (read-only: Save As makes a copy)");
  if (Modified()) title += QStringLiteral(" *");
  if (!state_.isEmpty()) title += QStringLiteral(" - ") + state_;
  setWindowTitle(title);
}

void TBotEditor::TextChanged() {
  // Has to rise with every change of the text: Poll() compares numbers, not texts, to tell whether
  // a result still fits.
  ++generation_;
  pause_->start();
  status_->setText(QStringLiteral("Typing..."));
}

// pending_ stays valid until Poll() takes the result, so this is true from a change until its
// check has been collected.
bool TBotEditor::Checking() const { return pause_->isActive() || pending_.valid(); }

void TBotEditor::StartCheck() {
  if (pending_.valid()) {
    // One check at a time; this one starts when that one is in.
    pause_->start();
    return;
  }
  // Remembers which text this check is for; Poll() compares it with generation_ when the result
  // arrives.
  pendingGeneration_ = generation_;
  std::string text = text_->toPlainText().toStdString();
  std::string name = path_.isEmpty() ? std::string(NewBotName) : path_.toStdString();
  // The thread gets its own copies of text and name and touches no widget. The async policy is
  // required: a deferred task would never report ready to the wait_for() in Poll().
  pending_ = std::async(std::launch::async, [text = std::move(text), name = std::move(name)] {
    return CheckBotText(text, name);
  });
  poll_->start();
}

void TBotEditor::Poll() {
  if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  poll_->stop();
  // get() leaves the future invalid, which is what allows StartCheck() to begin another check.
  TBotTextCheck check = pending_.get();
  if (pendingGeneration_ != generation_) {
    // Typed on while it was read: the newer text is read after the pause.
    if (!pause_->isActive()) pause_->start();
    return;
  }
  marks_ = std::move(check.Marks);
  more_ = check.More;
  ShowMarks();
  // The generations are equal, so this is the same text that was checked.
  const std::string text = text_->toPlainText().toStdString();
  size_t errors = 0;
  for (const TTextMark &m : marks_) errors += m.Error ? 1 : 0;
  // One error reads "1 error", but one error with more_ set reads "1 or more errors".
  if (errors > 0) {
    status_->setText(QStringLiteral("%1%2 %3: the game is left as it is.")
                         .arg(errors)
                         .arg(more_ ? QStringLiteral(" or more") : QString())
                         .arg(errors == 1 && !more_ ? QStringLiteral("error") : QStringLiteral("errors")));
    state_ = status_->text();
    // Drops the final period, since state_ is used as the end of the title.
    state_.chop(1);
    ShowTitle();
  } else {
    status_->setText(NoErrorsWords());
    // state_ holds either the error words set above or the brief from SetGameWords(). The ending
    // tells them apart, so a brief about the game stays.
    if (state_.endsWith(QStringLiteral("left as it is"))) {
      state_.clear();
      ShowTitle();
    }
    // Typing a letter and deleting it again ends in the text already handed on, so the game does
    // not get the same bot twice.
    if (check.Bot && text != lastHanded_) {
      // Stored before the signal, so that anything the receiver sets off already finds this text
      // noted as handed on.
      lastHanded_ = text;
      emit BotEdited(check.Bot);
    }
  }
  emit Checked();
}

// The words go to the status line and the brief to the title. The status line is left alone while
// it shows errors or a check is due; in the latter case Poll() adds the words if no errors are
// found.
void TBotEditor::SetGameWords(const QString &words, const QString &brief) {
  gameWords_ = words;
  state_ = brief;
  ShowTitle();
  size_t errors = 0;
  for (const TTextMark &m : marks_) errors += m.Error ? 1 : 0;
  if (errors == 0 && !Checking()) status_->setText(NoErrorsWords());
}

QString TBotEditor::NoErrorsWords() const {
  // Every mark is counted as something that can never happen, which holds only without errors;
  // both callers make sure of that first.
  const size_t never = marks_.size();
  QString words = QStringLiteral("No errors");
  if (never > 0)
    words += QStringLiteral("; %1 %2 that can never happen (grey)")
                 .arg(never)
                 .arg(never == 1 ? QStringLiteral("thing") : QStringLiteral("things"));
  return words + (gameWords_.isEmpty() ? QStringLiteral(".") : QStringLiteral(". ") + gameWords_);
}

QString TBotEditor::StatusText() const { return status_->text(); }

// Runs the check at once and blocks until the result for the present text is in, including the
// signals that Poll() sends. If a check of an older text is still running, StartCheck() only
// restarts the timer; the loop then collects the old result, finds the timer active and starts the
// new check.
void TBotEditor::CheckNow() {
  if (pause_->isActive()) {
    pause_->stop();
    StartCheck();
  }
  while (pending_.valid()) {
    pending_.wait();
    Poll();
    if (pause_->isActive()) {
      pause_->stop();
      StartCheck();
    }
  }
}

// Row i of the list must stay mark i, because GoToMark() uses the row as an index. That is why a
// mark without a place in the text still gets a row, and the "more errors" row comes after all the
// others, where GoToMark() ignores it.
void TBotEditor::ShowMarks() {
  QList<QTextEdit::ExtraSelection> selections;
  list_->clear();
  QTextDocument *doc = text_->document();
  for (const TTextMark &m : marks_) {
    const QString where = m.Line > 0 ? QStringLiteral("line %1: ").arg(m.Line) : QString();
    auto *item = new QListWidgetItem(where + QString::fromStdString(m.Message), list_);
    item->setForeground(m.Error ? ErrorInk() : NeverInk());
    item->setToolTip(item->text());
    if (m.Line == 0) continue;
    // Marks count lines from 1, the document counts blocks from 0.
    const QTextBlock block = doc->findBlockByNumber(static_cast<int>(m.Line) - 1);
    if (!block.isValid()) continue;
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(block);
    if (m.Column > 0) {
      auto [begin, end] = CharactersOf(block.text(), m.Column, m.EndColumn);
      // A point (a word missing at the end of the line) is marked as one
      // character, where there is one.
      if (end == begin && begin < block.text().size()) ++end;
      s.cursor.setPosition(block.position() + begin);
      s.cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    } else {
      s.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    if (m.Error) {
      s.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
      s.format.setUnderlineColor(ErrorInk());
    } else {
      s.format.setForeground(NeverInk());
      s.format.setFontStrikeOut(false);
    }
    selections.push_back(s);
  }
  if (more_) new QListWidgetItem(QStringLiteral("... and more errors after these"), list_);
  // Replaces all earlier selections. They lie over the text without being part of it, so neither
  // the undo history nor the modified flag changes.
  text_->setExtraSelections(selections);
  text_->viewport()->update();
}

// The text may have been edited since the marks were made, so the line may be gone, in which case
// nothing happens; a column beyond a shortened line is cut to its end by CharactersOf().
void TBotEditor::GoToMark(int row) {
  if (row < 0 || static_cast<size_t>(row) >= marks_.size()) return;
  const TTextMark &m = marks_[static_cast<size_t>(row)];
  if (m.Line == 0) return;
  const QTextBlock block = text_->document()->findBlockByNumber(static_cast<int>(m.Line) - 1);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  if (m.Column > 0) cursor.setPosition(block.position() + CharactersOf(block.text(), m.Column, m.EndColumn).first);
  text_->setTextCursor(cursor);
  text_->setFocus();
}

bool TBotEditor::eventFilter(QObject *watched, QEvent *event) {
  if (watched == text_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto *key = static_cast<QKeyEvent *>(event);
    const int vk = VirtualKeyOf(key->key(), key->modifiers());
    // The function keys of the game's windows; every other key types.
    const bool gameKey = vk >= VK_F1 && vk <= VK_F1 + 11 && KeyActionOf(vk).has_value();
    if (gameKey) {
      if (event->type() == QEvent::KeyPress) {
        if (KeyActionOf(vk) == TKeyAction::Editor) {
          // Holding the key down would otherwise send EditorKey again and again; the other game
          // keys pass the repeat on as a flag.
          if (!key->isAutoRepeat()) emit EditorKey();
        } else {
          emit KeyDown(vk, key->isAutoRepeat());
        }
      } else if (!key->isAutoRepeat()) {
        emit KeyUp(vk);
      }
      // Ends the event here, so the text edit does not act on the key as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// From here on closeEvent() lets the window really close. It asks nothing about unsaved changes;
// that is the part of MayClose().
void TBotEditor::CloseWithTheGame() {
  gameClosed_ = true;
  hide();
}

void TBotEditor::closeEvent(QCloseEvent *event) {
  if (gameClosed_) {
    event->accept();
    return;
  }
  // While the game goes on, closing the window only hides it: the text
  // stays, with its changes.
  event->ignore();
  hide();
}
