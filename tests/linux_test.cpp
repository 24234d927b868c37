/*
 * Runs the programs under test as child processes and gathers how they end, what they write and
 * whether they leave their input alone. open_output makes the stream that stands for standard
 * output, run_with forks, redirects and waits, and drain collects the output once the child has
 * ended. Nothing reads a pipe while the child runs, so what the child writes must fit in it.
 */
#include <doctest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <fstream>
#include <functional>
#include <utility>

#include "tests/process.h"

namespace {

constexpr int patience_seconds = 10;

// A child's stream: the end that the test reads and the end that is written, -1 for none.
struct Stream {
  int reader = -1;
  int writer = -1;
};

// Each descriptor is close-on-exec, so the child keeps only the copies that dup2 makes.
Stream open_output(Output output) {
  std::array ends{-1, -1};
  switch (output) {
    case Output::file:
      ends[1] = open("output.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // A second open gives the reader an offset of its own, starting at 0.
      ends[0] = open("output.tmp", O_RDONLY | O_CLOEXEC);
      break;
    case Output::pipe:
      pipe2(ends.data(), O_CLOEXEC);
      break;
    case Output::message_pipe:
      socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data());
      break;
    case Output::null_device:
      ends[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);
      break;
    case Output::missing:
      return {};
    case Output::read_only:
      ends[1] = open("/dev/null", O_RDONLY | O_CLOEXEC);
      break;
    case Output::broken_pipe:
      pipe2(ends.data(), O_CLOEXEC);
      close(std::exchange(ends[0], -1));
      break;
  }
  REQUIRE(ends[1] != -1);
  return {ends[0], ends[1]};
}

// Closes the stream and returns what was left in it.
std::string drain(Stream stream, bool mark_writes = false) {
  // With a pipe's writer still open here, the last read would wait instead of reporting the end.
  close(stream.writer);
  std::string all;
  std::array<char, 4096> buffer{};
  for (ssize_t size = 0; (size = read(stream.reader, buffer.data(), buffer.size())) > 0;) {
    const std::string chunk(buffer.data(), size);
    all += mark_writes ? "[" + chunk + "]" : chunk;
  }
  close(stream.reader);
  return all;
}

struct Setup {
  Stream out;
  bool mark_writes = false;
  rlim_t file_size_limit = RLIM_INFINITY;
  std::function<void(pid_t)> meanwhile = [](pid_t) {};
};

Outcome run_with(std::vector<std::string> command, const Setup& setup) {
  const Stream in = open_output(Output::pipe);
  const Stream err = open_output(Output::pipe);
  REQUIRE(write(in.writer, "x", 1) == 1);
  // The extra element stays null, which ends the list for execv.
  std::vector<char*> argv(command.size() + 1);
  for (std::size_t i = 0; i < command.size(); ++i) argv[i] = command[i].data();

  const pid_t child = fork();
  if (child == 0) {
    // An inherited SIG_IGN would do the run time's work for it.
    for (const int number : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGALRM}) signal(number, SIG_DFL);
    const rlimit limit{setup.file_size_limit, setup.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    dup2(in.reader, STDIN_FILENO);
    dup2(err.writer, STDERR_FILENO);
    // For a missing output the writer is -1 and dup2 fails, so without this the child would keep
    // the test's own standard output.
    close(STDOUT_FILENO);
    dup2(setup.out.writer, STDOUT_FILENO);
    alarm(patience_seconds);  // Outlives exec, and so bounds the wait below.
    execv(argv[0], argv.data());
    _exit(127);
  }
  REQUIRE(child > 0);
  setup.meanwhile(child);
  int status = 0;
  REQUIRE(waitpid(child, &status, 0) == child);
  // A child killed by the alarm, signal 14, gives -14.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status),
          drain(setup.out, setup.mark_writes), drain(err), drain(in) == "x"};
}

bool wait_until_blocked(pid_t child) {
  for (int ms = 0; ms < patience_seconds * 1000; ++ms, usleep(1000)) {
    std::string stat;
    std::getline(std::ifstream("/proc/" + std::to_string(child) + "/stat"), stat);
    // Until execv the child still bears the test's name, so "(str)" also shows that the program
    // has started.
    if (stat.find("(str) S") != std::string::npos) return true;  // It sleeps nowhere else.
  }
  return false;
}

// The write calls, failed ones too, of this process and of the children it has waited for.
long write_calls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  for (long count = 0; io >> name >> count;) {
    if (name == "syscw:") return count;
  }
  FAIL("no count of write calls in /proc/self/io");
  return 0;
}

}  // namespace

Outcome run(const std::vector<std::string>& command, Output output) {
  return run_with(command,
                  {.out = open_output(output), .mark_writes = output == Output::message_pipe});
}

Outcome interrupt_blocked_write(Key key) {
  const Stream out = open_output(Output::pipe);
  // Exactly the pipe's capacity, so the child's first write finds no room.
  const std::string filler(fcntl(out.writer, F_GETPIPE_SZ), '.');
  REQUIRE(write(out.writer, filler.data(), filler.size()) == std::ssize(filler));
  const auto press_key = [key](pid_t child) {
    CHECK(wait_until_blocked(child));
    kill(child, key == Key::ctrl_c ? SIGINT : SIGQUIT);
  };
  return run_with({str_program}, {.out = out, .meanwhile = press_key});
}

TEST_CASE("failed and short writes are neither skipped, retried nor reported") {
  Setup setup;
  std::string out;
  SUBCASE("broken pipe") { setup.out = open_output(Output::broken_pipe); }
  SUBCASE("full disk") {
    setup.out.writer = open("/dev/full", O_WRONLY | O_CLOEXEC);
    REQUIRE(setup.out.writer != -1);
  }
  SUBCASE("file size limit within the second line") {
    // The first line takes 9 bytes, which leaves 4 of the 13: two Cyrillic letters of two bytes
    // each. The third write finds no room at all.
    setup = {.out = open_output(Output::file), .file_size_limit = 13};
    out = "мама\nмы";
    CHECK(run_with({traced_program}, setup).err == "9 4 0! ");
    // run_with has closed the earlier stream, and opening it again truncates the file.
    setup.out = open_output(Output::file);
  }
  const long before = write_calls() + 1;  // Filling standard input takes one.
  const Outcome outcome = run_with({str_program}, setup);
  // Failed calls count too, so three lines make 3; a retry would raise the number and giving up
  // early would lower it.
  CHECK(write_calls() - before == 3);
  CHECK(outcome.status == 0);
  CHECK(outcome.out == out);
  CHECK(outcome.err == "");
}
