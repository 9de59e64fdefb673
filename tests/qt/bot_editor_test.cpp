// The bot editor: the errors of the text marked where they are after the
// pause in typing, what can never happen greyed, a text that reads handed to
// the game, which is played again against it (F5 still reads the file);
// changes not saved never let go without asking; saves through the safe
// writer; undo and redo; the built-in bot read-only; F6 from any window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "aggressive_script.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "game_fixture.h"
#include "qt/automataform.h"
#include "qt/bot_editor.h"
#include "qt/mainform.h"
#include "qt/windowed.h"
#include "widget_support.h"

namespace {

std::string DataBot(const std::string &name) { return ReadFile(SKIRMO_DATA_DIR "/bots/" + name); }

std::string Words(const QLabel *label) {
  return QTextDocumentFragment::fromHtml(label->text()).toPlainText().toStdString();
}

// A bot with an error in line 3 and another in line 5.
const char *const TwoErrors =
    "automaton A \"a\"\n"
    "  state 0 \"s\"\n"
    "    on e1 -> 9\n"
    "  state 1 \"t\"\n"
    "    on e77\n";
// A bot that reads, with a state never entered (line 4) and a rule that
// never applies (line 3: e4 is never raised).
const char *const NeverEntered =
    "automaton A \"a\"\n"
    "  state 0 \"s\"\n"
    "    on e4 -> 1\n"
    "  state 1 \"t\"\n"
    "    on e1 -> 0\n";

// The editor's answers, as a person would give them, and what it told.
struct TPerson {
  std::vector<QString> Asked, Told;
  TBotEditor::TAnswer Answer = TBotEditor::TAnswer::Cancel;
  QString OpenName, SaveName;
  TBotEditor::TAsk Ask() {
    TBotEditor::TAsk ask;
    ask.Unsaved = [this](const QString &what) {
      Asked.push_back(what);
      return Answer;
    };
    ask.OpenName = [this] { return OpenName; };
    ask.SaveName = [this](const QString &) { return SaveName; };
    ask.Tell = [this](const QString &message) { Told.push_back(message); };
    return ask;
  }
};

class BotEditor : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    editor_ = std::make_unique<TBotEditor>();
    editor_->SetAsk(person_.Ask());
  }
  void TearDown() override {
    editor_.reset();
    windows_.reset();
    TGameTest::TearDown();
  }
  // Types text at the end, as keys would.
  void Type(const QString &text) {
    QTextCursor cursor = editor_->Text().textCursor();
    cursor.movePosition(QTextCursor::End);
    editor_->Text().setTextCursor(cursor);
    editor_->Text().insertPlainText(text);
  }
  std::vector<TTextMark> Errors() const {
    std::vector<TTextMark> errors;
    for (const TTextMark &m : editor_->Marks())
      if (m.Error) errors.push_back(m);
    return errors;
  }

  TPerson person_;
  std::unique_ptr<TBotEditor> editor_;
  std::unique_ptr<TGameWindows> windows_;
};

TEST_F(BotEditor, EveryErrorIsMarkedAtItsLineWithItsMessageInTheTextAndTheList) {
  editor_->ShowText(QString::fromUtf8(TwoErrors), QStringLiteral("my.bot"));
  editor_->CheckNow();
  const TBotCheck check = CheckBot(TwoErrors, "my.bot");
  ASSERT_EQ(check.Errors.size(), 2u);
  const std::vector<TTextMark> errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].Line, 3u);
  EXPECT_EQ(errors[1].Line, 5u);
  // The message is --check's, without the file and line.
  EXPECT_EQ("my.bot:3: " + errors[0].Message, check.Errors[0].Text());
  EXPECT_EQ("my.bot:5: " + errors[1].Message, check.Errors[1].Text());

  auto *list = editor_->findChild<QListWidget *>(QStringLiteral("Errors"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text().toStdString(), "line 3: " + errors[0].Message);
  // Underlined where the errors are, and nowhere else.
  const QList<QTextEdit::ExtraSelection> marked = editor_->Text().extraSelections();
  ASSERT_EQ(marked.size(), 2);
  EXPECT_EQ(marked[0].cursor.blockNumber(), 2);
  EXPECT_EQ(marked[1].cursor.blockNumber(), 4);
  EXPECT_EQ(marked[0].format.underlineStyle(), QTextCharFormat::WaveUnderline);
  // At their columns: the "9" of "    on e1 -> 9", the "e77" of "    on e77".
  EXPECT_EQ(std::make_pair(errors[0].Column, errors[0].EndColumn), std::make_pair(size_t{14}, size_t{15}));
  EXPECT_EQ(std::make_pair(errors[1].Column, errors[1].EndColumn), std::make_pair(size_t{8}, size_t{11}));
  EXPECT_EQ(marked[0].cursor.selectedText().toStdString(), "9");
  EXPECT_EQ(marked[1].cursor.selectedText().toStdString(), "e77");
  // Hovering over the line shows its message; a click on the list's entry
  // moves the cursor there.
  QTextCursor at(editor_->Text().document()->findBlockByNumber(2));
  at.movePosition(QTextCursor::EndOfBlock);
  EXPECT_EQ(editor_->Text().MarkAt(at).toStdString(), errors[0].Message);
  EXPECT_TRUE(editor_->Text().MarkAt(QTextCursor(editor_->Text().document()->findBlockByNumber(1))).isEmpty());
  emit list->itemClicked(list->item(1));
  EXPECT_EQ(editor_->Text().textCursor().blockNumber(), 4);
  EXPECT_EQ(editor_->StatusText().toStdString(), "2 errors: the game is left as it is.");
}

TEST_F(BotEditor, ATextThatReadsGreysWhatCanNeverHappenAndIsHandedToTheGameOnce) {
  std::vector<std::shared_ptr<const TBotRules>> handed;
  QObject::connect(editor_.get(), &TBotEditor::BotEdited,
                   [&](std::shared_ptr<const TBotRules> bot) { handed.push_back(std::move(bot)); });
  editor_->ShowText(QString::fromUtf8(NeverEntered), QStringLiteral("my.bot"));
  editor_->CheckNow();
  EXPECT_TRUE(handed.empty()) << "the text the game plays already is not handed on again";
  EXPECT_TRUE(Errors().empty());
  std::vector<size_t> greyed;
  for (const TTextMark &m : editor_->Marks()) greyed.push_back(m.Line);
  EXPECT_EQ(greyed, (std::vector<size_t>{4, 3})) << "the state never entered, then the rule that never applies";
  EXPECT_EQ(editor_->StatusText().toStdString(), "No errors; 2 things that can never happen (grey).");

  // A change that reads: handed on once, after the pause, as the file's bot.
  Type(QStringLiteral("    on e2 -> 0\n"));
  EXPECT_TRUE(editor_->Checking());
  EXPECT_TRUE(handed.empty()) << "nothing before the pause in typing";
  ASSERT_TRUE(WaitFor([&] { return !handed.empty(); }));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0]->Origin.Path, "my.bot");
  EXPECT_EQ(handed[0]->Automata[0].States[1].Rules.size(), 2u);
  editor_->CheckNow();
  EXPECT_EQ(handed.size(), 1u) << "the same text is not handed on twice";
  // A change that breaks it: nothing handed on.
  Type(QStringLiteral("    on e99\n"));
  editor_->CheckNow();
  EXPECT_EQ(handed.size(), 1u);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].Line, 7u);
  EXPECT_EQ(editor_->StatusText().toStdString(), "1 error: the game is left as it is.");
}

TEST_F(BotEditor, ChangesNotSavedAreNeverLetGoWithoutAsking) {
  std::ofstream("a.bot") << NeverEntered;
  std::ofstream("b.bot") << DataBot("hunter.bot");
  ASSERT_TRUE(editor_->Open(QStringLiteral("a.bot")));
  EXPECT_FALSE(editor_->Modified());
  EXPECT_TRUE(person_.Asked.empty()) << "nothing to ask about";
  Type(QStringLiteral("# a change\n"));
  EXPECT_TRUE(editor_->Modified());
  EXPECT_TRUE(editor_->windowTitle().endsWith(QStringLiteral(" *")));

  // Cancel: the text stays, with its change, and nothing else opens.
  person_.Answer = TBotEditor::TAnswer::Cancel;
  EXPECT_FALSE(editor_->Open(QStringLiteral("b.bot")));
  EXPECT_FALSE(editor_->New());
  EXPECT_FALSE(editor_->MayClose(QStringLiteral("quit")));
  EXPECT_EQ(person_.Asked, (std::vector<QString>{"open another file", "start a new bot", "quit"}));
  EXPECT_EQ(editor_->Path(), QStringLiteral("a.bot"));
  EXPECT_TRUE(editor_->Text().toPlainText().endsWith(QStringLiteral("# a change\n")));
  // Save: saved, then the other file opens.
  person_.Answer = TBotEditor::TAnswer::Save;
  EXPECT_TRUE(editor_->Open(QStringLiteral("b.bot")));
  EXPECT_EQ(ReadFile("a.bot"), std::string(NeverEntered) + "# a change\n");
  EXPECT_EQ(editor_->Text().toPlainText().toStdString(), DataBot("hunter.bot"));
  // Discard: let go, the file as it was.
  Type(QStringLiteral("# another\n"));
  person_.Answer = TBotEditor::TAnswer::Discard;
  EXPECT_TRUE(editor_->Open(QStringLiteral("a.bot")));
  EXPECT_EQ(ReadFile("b.bot"), DataBot("hunter.bot"));
  // A file the reader of text files refuses changes nothing, and says why.
  mkfifo("fifo.bot", 0600);
  person_.Told.clear();
  EXPECT_FALSE(editor_->Open(QStringLiteral("fifo.bot")));
  ASSERT_EQ(person_.Told.size(), 1u);
  EXPECT_NE(person_.Told[0].indexOf(QStringLiteral("FIFO")), -1) << person_.Told[0].toStdString();
  EXPECT_EQ(editor_->Path(), QStringLiteral("a.bot"));
}

TEST_F(BotEditor, SavesGoThroughTheSafeWriterAndAFileThatMayNotBeWrittenIsRefusedWithItsReason) {
  std::ofstream("ro.bot") << NeverEntered;
  ASSERT_TRUE(editor_->Open(QStringLiteral("ro.bot")));
  chmod("ro.bot", 0444);
  Type(QStringLiteral("# a change\n"));
  EXPECT_FALSE(editor_->Save());
  ASSERT_EQ(person_.Told.size(), 1u);
  EXPECT_TRUE(person_.Told[0].startsWith(QStringLiteral("ro.bot was not saved: "))) << person_.Told[0].toStdString();
  EXPECT_EQ(ReadFile("ro.bot"), NeverEntered) << "the file as it was";
  EXPECT_TRUE(editor_->Modified()) << "the change is kept";
  // Save As elsewhere: written whole, no temporary file left, the new name kept.
  EXPECT_TRUE(editor_->SaveAs(QStringLiteral("copy.bot")));
  EXPECT_EQ(ReadFile("copy.bot"), std::string(NeverEntered) + "# a change\n");
  EXPECT_FALSE(editor_->Modified());
  EXPECT_EQ(editor_->Path(), QStringLiteral("copy.bot"));
  size_t files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(".")) files += entry.path().filename().string().find(".tmp") == std::string::npos ? 1 : 100;
  EXPECT_LT(files, 100u) << "no temporary file left";
}

TEST_F(BotEditor, UndoAndRedoTakeBackAndRedoAnEdit) {
  editor_->ShowText(QString::fromUtf8(NeverEntered), QStringLiteral("my.bot"));
  Type(QStringLiteral("# one\n"));
  EXPECT_TRUE(editor_->Modified());
  editor_->Text().undo();
  EXPECT_EQ(editor_->Text().toPlainText().toStdString(), NeverEntered);
  EXPECT_FALSE(editor_->Modified()) << "back to the saved text";
  editor_->Text().redo();
  EXPECT_EQ(editor_->Text().toPlainText().toStdString(), std::string(NeverEntered) + "# one\n");
}

TEST_F(BotEditor, TheBuiltInBotOpensReadOnlyAndSaveAsCopiesIt) {
  const TScript script = AggressiveScript(21, 100);
  TSession::TSetup setup = GameSetup(script.Seed, &script, &log_);
  windows_ = std::make_unique<TGameWindows>(setup);
  windows_->Main().MainTimer.stop();
  Press(windows_->Main(), Qt::Key_F6);
  Release(windows_->Main(), Qt::Key_F6);
  TBotEditor *editor = windows_->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->ReadOnly());
  EXPECT_TRUE(editor->Text().isReadOnly());
  EXPECT_EQ(editor->Text().toPlainText().toStdString(), std::string(BuiltinBotShared()->Text));
  TPerson person;
  person.SaveName = QStringLiteral("mine.bot");
  editor->SetAsk(person.Ask());
  EXPECT_TRUE(editor->Save()) << "Save of the read-only text is Save As";
  EXPECT_EQ(ReadFile("mine.bot"), std::string(BuiltinBotShared()->Text));
  EXPECT_FALSE(editor->ReadOnly());
  EXPECT_EQ(editor->Path(), QStringLiteral("mine.bot"));
  // F6 in the editor hides it; F6 in the main window shows it again.
  Press(editor->Text(), Qt::Key_F6);
  Release(editor->Text(), Qt::Key_F6);
  EXPECT_FALSE(editor->isVisible());
}

// The edited text is played against as F5 plays against a file: the whole
// game again, the first difference named; F5 still reads the file on disk;
// a text with errors leaves the game as it is; quitting with changes not
// saved asks first.
TEST_F(BotEditor, TheGameIsPlayedAgainAsYouTypeAndF5StillReadsTheFile) {
  const std::string builtin = DataBot("builtin.bot");
  std::ofstream("my.bot", std::ios::binary) << builtin;
  const TScript script = AggressiveScript(21, 900);
  TSession::TSetup setup = GameSetup(script.Seed, &script, &log_);
  setup.Lineup = {nullptr, LoadBot("my.bot")};
  windows_ = std::make_unique<TGameWindows>(setup);
  TMainForm &form = windows_->Main();
  form.MainTimer.stop();
  for (int i = 0; i < 600; ++i) form.MainTimerTimer();
  windows_->ShowEditor();
  TBotEditor *editor = windows_->Editor();
  ASSERT_NE(editor, nullptr);
  TPerson person;
  editor->SetAsk(person.Ask());
  EXPECT_EQ(editor->Path(), QStringLiteral("my.bot"));
  EXPECT_EQ(editor->Text().toPlainText().toStdString(), builtin);

  // The hunter's text typed in: the game played again against it, as the
  // session plays it against the hunter's file.
  TSession::TSetup same = GameSetup(script.Seed, &script);
  same.Lineup = {nullptr, LoadBot("my.bot")};
  TSession session(same);
  for (int i = 0; i < 600; ++i) session.PlayTick(0);
  const TSession::TReload expected = session.Reload({nullptr, ParseBot(DataBot("hunter.bot"), "my.bot")});
  ASSERT_TRUE(expected.FirstDifference.has_value());
  editor->Text().selectAll();
  editor->Text().insertPlainText(QString::fromStdString(DataBot("hunter.bot")));
  ASSERT_TRUE(WaitFor([&] { return form.FirstDifference().has_value(); }));
  EXPECT_EQ(form.FirstDifference(), expected.FirstDifference);
  const QLabel *note = windows_->Automata()->findChild<QLabel *>(QStringLiteral("Reload"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(Words(note), "Reloaded the edited text of my.bot and played the game again to tick 600: it first differs at tick " +
                             std::to_string(*expected.FirstDifference) + ": " + expected.Difference + ". In that tick " +
                             expected.Cause + ".");
  EXPECT_NE(editor->StatusText().indexOf(QStringLiteral("it first differs at tick %1").arg(*expected.FirstDifference)), -1)
      << editor->StatusText().toStdString();
  EXPECT_TRUE(editor->windowTitle().endsWith(
      QStringLiteral(" - played again: it first differs at tick %1").arg(*expected.FirstDifference)))
      << editor->windowTitle().toStdString();
  EXPECT_EQ(ReadFile("my.bot"), builtin) << "the file on disk untouched";
  EXPECT_EQ(form.Session().Latest(), 600u) << "no tick dropped";

  // Errors: the game as it is.
  editor->Text().insertPlainText(QStringLiteral("    on e77\n"));
  editor->CheckNow();
  EXPECT_EQ(form.Session().Lineup().Slot1->Text, DataBot("hunter.bot"));
  EXPECT_TRUE(editor->windowTitle().endsWith(QStringLiteral(" - 1 error: the game is left as it is")))
      << editor->windowTitle().toStdString();
  // F5 reads the file, which still holds the built-in bot's text.
  Press(form, Qt::Key_F5);
  Release(form, Qt::Key_F5);
  EXPECT_EQ(form.Session().Lineup().Slot1->Text, builtin);
  EXPECT_EQ(Words(note).rfind("Reloaded my.bot and played the game again to tick 600: it first differs", 0), 0u)
      << Words(note);

  // Quitting with the change not saved: asked, and Cancel keeps the game.
  person.Answer = TBotEditor::TAnswer::Cancel;
  form.close();
  EXPECT_EQ(person.Asked, (std::vector<QString>{"quit"}));
  EXPECT_FALSE(form.Closed());
  person.Answer = TBotEditor::TAnswer::Discard;
  form.close();
  EXPECT_TRUE(form.Closed());
}

}  // namespace
