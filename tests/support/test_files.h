#pragma once
// Reading a file whole, and setting the environment for a while: small needs
// of tests that run games and programs in folders of their own.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

// The bytes of a file ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable while the guard lives and puts back what was
// there (or nothing) when it goes, also when a test ends early. tzset() follows
// each change, so that a time zone (TZ) takes effect at once.
class TScopedEnv {
 public:
  TScopedEnv(const char *name, const std::string &value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
    tzset();
  }
  ~TScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
    tzset();
  }
  TScopedEnv(const TScopedEnv &) = delete;
  TScopedEnv &operator=(const TScopedEnv &) = delete;

 private:
  const char *name_;
  std::optional<std::string> old_;
};
