/*
 * Sets up signal and termination handling from a static initializer, and prints a line with a
 * single write call whose byte count or errno goes back to the caller.
 */
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

// _exit may be called in a signal handler, whereas exit would run destructors and atexit functions
// in the middle of interrupted code.
void on_interrupt(int /*signal*/) { _exit(abnormal_status); }

void on_fatal_failure() {
  [[maybe_unused]] const ssize_t written =
      write(STDERR_FILENO, fatal_message.data(), fatal_message.size());
  _exit(abnormal_status);
}

[[maybe_unused]] const bool run_time_ready = [] {
  // By default a broken pipe or the file size limit kills the writer.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGQUIT, on_interrupt);
  std::set_terminate(on_fatal_failure);
  return true;
}();

}  // namespace

PrintResult print_line(std::string_view text) {
  const std::string line = std::string(text) + '\n';
  const ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
  if (written < 0) return {0, {errno, std::system_category()}};
  return {static_cast<std::size_t>(written), {}};
}

}  // namespace platform
