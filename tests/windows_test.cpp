#include <doctest.h>
#include <windows.h>

#include <array>
#include <functional>

#include "tests/process.h"

namespace {

constexpr DWORD patience_ms = 10'000;
constexpr DWORD pipe_size = 4096;

// A child's stream: the end that the test reads and the end that is written, null for none.
struct Stream {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
};

HANDLE open_inheritable(const std::string& name, DWORD access, DWORD disposition = OPEN_EXISTING) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            disposition, 0, nullptr);
  REQUIRE(file != INVALID_HANDLE_VALUE);
  return file;
}

Stream open_pipe(DWORD mode = PIPE_TYPE_BYTE) {
  static int count = 0;
  const std::string name =
      R"(\\.\pipe\str-)" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
  // Reads must not wait for the end: a console's host can inherit the writer and keep it open.
  HANDLE reader = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, mode | PIPE_NOWAIT, 1,
                                   pipe_size, pipe_size, 0, nullptr);
  return {reader, open_inheritable(name, GENERIC_WRITE)};
}

Stream open_output(Output output) {
  Stream stream;
  switch (output) {
    case Output::file:
      stream.writer = open_inheritable("output.tmp", GENERIC_WRITE, CREATE_ALWAYS);
      stream.reader = open_inheritable("output.tmp", GENERIC_READ);
      break;
    case Output::pipe:
      return open_pipe();
    case Output::message_pipe:
      return open_pipe(PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE);
    case Output::null_device:
      stream.writer = open_inheritable("NUL", GENERIC_WRITE);
      break;
    case Output::missing:
      break;
    case Output::read_only:
      stream.writer = open_inheritable("output.tmp", GENERIC_READ, OPEN_ALWAYS);
      break;
    case Output::broken_pipe:
      stream = open_pipe();
      CloseHandle(stream.reader);
      stream.reader = nullptr;
      break;
  }
  return stream;
}

void fill(Stream stream, DWORD size) {
  const std::string filler(size, 'x');
  REQUIRE(WriteFile(stream.writer, filler.data(), size, &size, nullptr));
}

// Closes the stream and returns what was left in it.
std::string drain(Stream stream, bool mark_writes = false) {
  CloseHandle(stream.writer);
  std::string all;
  std::array<char, pipe_size> buffer{};
  DWORD size = 0;
  while (ReadFile(stream.reader, buffer.data(), pipe_size, &size, nullptr) && size > 0) {
    const std::string chunk(buffer.data(), size);
    all += mark_writes ? "[" + chunk + "]" : chunk;
  }
  CloseHandle(stream.reader);
  return all;
}

struct Setup {
  Stream out;
  bool mark_writes = false;
  DWORD creation_flags = 0;
  std::function<void(HANDLE)> meanwhile = [](HANDLE) {};
};

Outcome run_with(const std::vector<std::string>& command, const Setup& setup) {
  const Stream in = open_pipe();
  const Stream err = open_pipe();
  fill(in, 1);
  SetHandleInformation(in.reader, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  std::string line;
  for (const std::string& word : command) line += '"' + word + "\" ";

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.reader;
  startup.hStdOutput = setup.out.writer;
  startup.hStdError = err.writer;
  PROCESS_INFORMATION child{};
  REQUIRE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, setup.creation_flags,
                         nullptr, nullptr, &startup, &child));
  setup.meanwhile(child.hProcess);
  if (WaitForSingleObject(child.hProcess, patience_ms) != WAIT_OBJECT_0) {
    FAIL_CHECK("the child did not end");
    TerminateProcess(child.hProcess, 1);
  }
  DWORD status = 0;
  CHECK(GetExitCodeProcess(child.hProcess, &status));
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return {static_cast<int>(status), drain(setup.out, setup.mark_writes), drain(err),
          drain(in) == "x"};
}

// Starts `str` on a full pipe, with a windowless console of its own, and calls `action`
// once its first write has blocked.
Outcome while_blocked(const std::function<void(HANDLE)>& action) {
  const Stream out = open_pipe();
  fill(out, pipe_size);
  const auto meanwhile = [&](HANDLE child) {
    DWORD waiting = 0;  // Counts the bytes of a blocked write too.
    for (DWORD ms = 0; ms < patience_ms && waiting <= pipe_size; ms += 10, Sleep(10)) {
      PeekNamedPipe(out.reader, nullptr, 0, nullptr, &waiting, nullptr);
    }
    CHECK(waiting == pipe_size + 9);
    action(child);
  };
  return run_with({str_program},
                  {.out = out, .creation_flags = CREATE_NO_WINDOW, .meanwhile = meanwhile});
}

std::wstring console_row(SHORT row) {
  HANDLE console = open_inheritable("CONOUT$", GENERIC_READ);
  std::wstring text(40, L' ');
  DWORD size = 0;
  REQUIRE(ReadConsoleOutputCharacterW(console, text.data(), text.size(), {0, row}, &size));
  CloseHandle(console);
  return text.erase(text.find_last_not_of(L' ') + 1);
}

}  // namespace

Outcome run(const std::vector<std::string>& command, Output output) {
  // Detached, or the child might be given a console in place of a missing output.
  return run_with(command, {.out = open_output(output),
                            .mark_writes = output == Output::message_pipe,
                            .creation_flags = DETACHED_PROCESS});
}

Outcome interrupt_blocked_write(Key key) {
  SetConsoleCtrlHandler(nullptr, FALSE);  // Children inherit an ignored Ctrl-C.
  return while_blocked([key](HANDLE child) {
    // This is how the console delivers a key; Wine's GenerateConsoleCtrlEvent drops Ctrl-Break.
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "CtrlRoutine")));
    const ULONG_PTR event = key == Key::ctrl_c ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
    auto* argument = reinterpret_cast<void*>(event);  // NOLINT(performance-no-int-to-ptr)
    CHECK(CloseHandle(CreateRemoteThread(child, nullptr, 0, routine, argument, 0, nullptr)));
  });
}

TEST_CASE("a console gets the characters, whatever its code page, and keeps that code page") {
  // With no display AllocConsole gives a dead console, so take over a child's.
  while_blocked([](HANDLE child) {
    FreeConsole();
    CHECK(AttachConsole(GetProcessId(child)));
    TerminateProcess(child, 0);
  });
  constexpr UINT code_page = 437;  // It has no Cyrillic, so no conversion to it can pass.
  REQUIRE(SetConsoleOutputCP(code_page));
  DWORD access = 0;
  SUBCASE("as inherited from a shell") { access = GENERIC_READ | GENERIC_WRITE; }
  SUBCASE("write-only, as in str > CON") { access = GENERIC_WRITE; }
  const auto on_console = [access](const std::string& program) {
    return run_with({program}, {.out = {.writer = open_inheritable("CONOUT$", access)}});
  };

  const Outcome outcome = on_console(str_program);
  CHECK(outcome.status == 0);
  CHECK(outcome.err == "");
  CHECK(GetConsoleOutputCP() == code_page);
  CHECK(console_row(0) == L"мама");
  CHECK(console_row(1) == L"мыла");
  CHECK(console_row(2) == L"раму|с|мылом");
  CHECK(console_row(3) == L"");
  CHECK(on_console(traced_program).err == "9 9 23 ");
  FreeConsole();
}
