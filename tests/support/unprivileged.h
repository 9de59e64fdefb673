#pragma once
// The checks of permissions as any user meets them, also where the tests run
// as root (the CI does): root may search and write whatever the mode bits
// say, so there a test's body runs in a child process that first becomes the
// user nobody.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>

// The user and group nobody.
constexpr uid_t UnprivilegedId = 65534;

// Runs body as a user without privileges. As root, in a child process that
// gives the test's folder (the current one) to nobody, then drops its groups
// and takes nobody's gid and uid; the child's failures are printed as they
// happen and fail the test. As anyone else, right here.
inline void AsUnprivileged(const std::function<void()> &body) {
  if (geteuid() != 0) {
    body();
    return;
  }
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    if (chown(".", UnprivilegedId, UnprivilegedId) != 0 || setgroups(0, nullptr) != 0 || setgid(UnprivilegedId) != 0 ||
        setuid(UnprivilegedId) != 0 || geteuid() != UnprivilegedId) {
      std::perror("cannot become the user nobody");
      _exit(3);
    }
    if (access(".", R_OK | W_OK | X_OK) != 0) {
      std::perror("the test's folder, as the user nobody");
      _exit(4);
    }
    body();
    std::cout.flush();
    std::fflush(nullptr);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the body run as uid " << UnprivilegedId << " failed (above), status " << status;
}
