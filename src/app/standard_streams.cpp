#include "app/standard_streams.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "base/fileio.h"

namespace {

// std::cout's bytes on their way to standard output. A write that fails is
// kept (its errno) and ends the writing; the stream itself stays good, so the
// run that prints goes on as if it had been read.
class TCheckedOutput : public std::streambuf {
 public:
  TCheckedOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override {
    Drain();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override {
    Drain();
    return 0;
  }

 private:
  void Drain() {
    const size_t size = static_cast<size_t>(pptr() - pbase());
    setp(buffer_, buffer_ + sizeof buffer_);
    if (error_ != 0 || size == 0) return;
    size_t written = 0;
    error_ = WriteAll(STDOUT_FILENO, buffer_, size, written);
  }

  char buffer_[8192];
  int error_ = 0;
};

TCheckedOutput *Output = nullptr;

}  // namespace

void GuardStandardStreams() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Made once and never freed: std::cout may be written to until the very
  // end, after every static object is gone.
  if (Output == nullptr) Output = new TCheckedOutput;
  std::cout.rdbuf(Output);
}

std::string StandardOutputFailure() {
  std::cout.flush();
  if (Output == nullptr || Output->Error() == 0) return "";
  return std::string("cannot write to standard output: ") + std::strerror(Output->Error());
}

bool StandardErrorFailed() {
  std::cerr.flush();
  return std::ferror(stderr) != 0 || std::cerr.bad();
}
