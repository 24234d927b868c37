#include <windows.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <new>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

// Windows calls this on a thread of its own, so a blocked write does not delay it.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(abnormal_status);
  return FALSE;
}

void on_fatal_failure() {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), fatal_message.data(),
            static_cast<DWORD>(fatal_message.size()), &written, nullptr);
  ExitProcess(abnormal_status);
}

[[maybe_unused]] const bool run_time_ready = [] {
  SetConsoleCtrlHandler(on_console_event, TRUE);
  std::set_terminate(on_fatal_failure);
  // MinGW allocates in order to throw std::bad_alloc, and aborts if it cannot.
  std::set_new_handler(on_fatal_failure);
  return true;
}();

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

PrintResult write_console(HANDLE console, const char* bytes, int size) {
  std::wstring wide(size, L'\0');  // UTF-16 never has more units than UTF-8 has bytes.
  const DWORD units = MultiByteToWideChar(CP_UTF8, 0, bytes, size, wide.data(), size);
  DWORD written = 0;
  if (units == 0 || !WriteConsoleW(console, wide.data(), units, &written, nullptr)) {
    return {0, last_error()};
  }
  if (written < units) {  // The console counts UTF-16 units, but the caller counts bytes.
    size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(written), nullptr, 0,
                               nullptr, nullptr);
  }
  return {static_cast<std::size_t>(size), {}};
}

}  // namespace

PrintResult print_line(std::string_view text) {
  const std::string line = std::string(text) + '\n';
  const int size = static_cast<int>(std::min<std::size_t>(line.size(), INT_MAX));
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);

  // NUL is a character device too, and a console opened write-only ("str > CON") will not
  // tell its mode. So only a device that refuses both console calls gets bytes.
  if (GetFileType(out) == FILE_TYPE_CHAR) {
    const PrintResult result = write_console(out, line.data(), size);
    DWORD mode = 0;
    if (!result.error || GetConsoleMode(out, &mode)) return result;
  }

  DWORD written = 0;
  if (!WriteFile(out, line.data(), size, &written, nullptr)) return {written, last_error()};
  return {written, {}};
}

}  // namespace platform
