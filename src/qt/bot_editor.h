#pragma once
// The bot editor: a bot's text in a window of the game (F6, or skirmo --edit
// FILE), with its line numbers and the grammar's words in colour. After a
// short pause in typing the text is read by the bot reader on a thread of
// its own, so typing never waits: every error is underlined at its columns,
// with its message on hover and in the list under the text (a click on an
// entry puts the cursor there); a text without errors has what can never
// happen in it greyed, as --check says it, and is handed to the game
// (BotEdited), which plays itself again against it. The file on disk is
// written only by Save and Save As, through the safe writer; a text with
// unsaved changes is never let go without asking.
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "bot/automaton.h"
#include "watch/text_marks.h"

class QLabel;
class QListWidget;
class QTimer;

// The grammar's words in colour: keywords, events, guards' words,
// references, captions and names in quotes, comments.
class TBotHighlighter : public QSyntaxHighlighter {
 public:
  explicit TBotHighlighter(QTextDocument *document);

 protected:
  void highlightBlock(const QString &text) override;
};

// The text with its line numbers in a margin, and the marks' messages on hover.
class TBotTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TBotTextEdit(QWidget *parent = nullptr);
  void SetMarks(const std::vector<TTextMark> *marks) { marks_ = marks; }
  int MarginWidth() const;
  void PaintMargin(QPaintEvent *event);
  // The message of the mark at this place of the text, if any.
  QString MarkAt(const QTextCursor &cursor) const;

 protected:
  void resizeEvent(QResizeEvent *event) override;
  bool event(QEvent *event) override;

 private:
  QWidget *margin_;
  const std::vector<TTextMark> *marks_ = nullptr;
};

// What errors call a bot that has no file yet.
inline constexpr const char *NewBotName = "new bot (not saved)";

class TBotEditor : public QWidget {
  Q_OBJECT

 public:
  // What the editor asks of the person at it; a test gives its own answers.
  enum class TAnswer { Save, Discard, Cancel };
  struct TAsk {
    // The text has unsaved changes and is about to be let go (what: "open
    // another file", "start a new bot", "quit").
    std::function<TAnswer(const QString &what)> Unsaved;
    // The file to open, or "" for none.
    std::function<QString()> OpenName;
    // The name to save as (suggested: the file's own), or "" for none.
    std::function<QString(const QString &suggested)> SaveName;
    // Something went wrong (a file refused, a save that failed).
    std::function<void(const QString &message)> Tell;
  };

  explicit TBotEditor(QWidget *parent = nullptr);
  ~TBotEditor() override;

  void SetAsk(TAsk ask) { ask_ = std::move(ask); }
  // Shows this text as the file path's (nothing asked). readOnly: the built-in
  // bot, which Save As can copy but nothing can change. played: the game
  // plays this text already (else it is handed to the game once it reads).
  void ShowText(const QString &text, const QString &path, bool readOnly = false, bool played = true);
  // Opens the file (asking first about unsaved changes); a file the reader of
  // text files refuses is told and changes nothing. False when nothing opened.
  bool Open(const QString &path);
  // A new bot from a small template, to be saved at path ("": none yet),
  // asking first.
  bool New(const QString &path = QString());
  // Saves to the file (Save As where there is none, or for the read-only
  // text), through the safe writer. False when nothing was saved.
  bool Save();
  bool SaveAs(const QString &path);
  // May the editor's text be let go? Asks about unsaved changes: Save saves
  // (true if it did), Discard lets them go, Cancel keeps them.
  bool MayClose(const QString &what);

  bool Modified() const;
  bool ReadOnly() const { return readOnly_; }
  QString Path() const { return path_; }
  TBotTextEdit &Text() const { return *text_; }
  // The marks of the last check (errors, or what can never happen).
  const std::vector<TTextMark> &Marks() const { return marks_; }
  // The line under the list: how the text reads, and what the game did.
  QString StatusText() const;
  // Tells the editor what the game did with its last text ("" when it did
  // nothing): shown in the status line, and briefly in the caption ("played
  // again: it first differs at tick 212").
  void SetGameWords(const QString &words, const QString &brief = QString());
  // Reads the text now and waits for the check (tests; the window checks
  // after a pause in typing).
  void CheckNow();
  // A check under way or waiting for the pause to end.
  bool Checking() const;
  // The game has closed: closing the window closes it (until then it only
  // hides it), and it is hidden now.
  void CloseWithTheGame();

 signals:
  // The text reads without errors and typing has paused: the bot it makes.
  void BotEdited(std::shared_ptr<const TBotRules> bot);
  // A key of the game's windows pressed or let go in the editor: F2 to F5
  // and the other watching keys that are no typing key go to the game.
  void KeyDown(int virtualKey, bool autoRepeat);
  void KeyUp(int virtualKey);
  // F6: the editor is to be hidden.
  void EditorKey();
  // Every check that ended (its marks are in Marks).
  void Checked();

 protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void TextChanged();
  void StartCheck();
  void Poll();
  void ShowMarks();
  void ShowTitle();
  void GoToMark(int row);
  // The status line of a text without errors: what can never happen in it,
  // and what the game did with it.
  QString NoErrorsWords() const;
  QString FileName() const;

  TBotTextEdit *text_;
  TBotHighlighter *highlighter_;
  QListWidget *list_;
  QLabel *status_;
  QTimer *pause_;  // the pause in typing after which the text is read
  QTimer *poll_;   // looks for the end of a check under way
  TAsk ask_;
  QString path_;
  bool readOnly_ = false;
  std::vector<TTextMark> marks_;
  bool more_ = false;
  // The check under way, of the text of this generation of edits.
  std::future<TBotTextCheck> pending_;
  uint64_t generation_ = 0, pendingGeneration_ = 0;
  std::string lastHanded_;  // the text last handed to the game
  QString gameWords_;
  QString state_;
  bool gameClosed_ = false;  // the caption's last words: the errors, or what the game did
};
