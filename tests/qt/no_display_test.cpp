// The real program, started where no display can be opened.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Each case runs the program as a child process in an empty temporary directory with an altered
// environment, then checks how it exits, what it prints and that it leaves no log.txt.
struct TNoDisplayCase {
  const char *name;
  const char *display;  // nullptr: DISPLAY unset
};
// Named in test lists by its name alone.
void PrintTo(const TNoDisplayCase &c, std::ostream *os) { *os << c.name; }


class NoDisplay : public ::testing::TestWithParam<TNoDisplayCase> {};

TEST_P(NoDisplay, SaysSoInOneLineAndExitsWithStatus1) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An inherited Wayland socket or a platform such as offscreen would let Qt start without an X
  // display, so DISPLAY alone must decide.
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  if (GetParam().display) env.insert("DISPLAY", GetParam().display);
  QProcess skirmo;
  skirmo.setProcessEnvironment(env);
  skirmo.setWorkingDirectory(dir.path());
  skirmo.start(SKIRMO_EXE, {});
  // False if the program failed to start or still runs after 20 seconds, for instance with a
  // window open.
  ASSERT_TRUE(skirmo.waitForFinished(20000));
  EXPECT_EQ(skirmo.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(skirmo.exitCode(), 1);
  EXPECT_EQ(skirmo.readAllStandardOutput(), QByteArray());
  const QString err = QString::fromUtf8(skirmo.readAllStandardError());
  EXPECT_TRUE(err.startsWith("skirmo: cannot open a display: ")) << err.toStdString();
  // With the check for a final newline, this rules out further lines, including any from Qt
  // itself.
  EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  EXPECT_TRUE(err.endsWith('\n'));
  EXPECT_FALSE(QFile::exists(dir.filePath("log.txt")));
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplay,
                         ::testing::Values(TNoDisplayCase{"Unset", nullptr},
                                           TNoDisplayCase{"Unreachable", ":9731"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
