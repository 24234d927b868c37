// Splitting, printing and the run time, the same on every operating system.
//
// The run time needs no call. In any program linked with it, before main begins:
//  - No failed write ends the process.
//  - Ctrl-C and Ctrl-Break (SIGINT and SIGQUIT on Linux) end it at once with
//    `abnormal_status`, also while a write is blocked.
//  - Exhausted memory, or anything else that reaches std::terminate, writes
//    `fatal_message` to standard error, without allocating, and ends it with
//    `abnormal_status`.
#pragma once

#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

inline constexpr int abnormal_status = 2;
inline constexpr std::string_view fatal_message = "str: out of memory or another fatal failure\n";

// Splits `text` at each `separator`, from the start, into at most `limit` pieces;
// the last piece holds the whole rest. The pieces are views of `text`, and empty
// ones are kept. If `separator` is empty or does not occur, the one piece is
// `text`, even an empty one. A `limit` of 0 gives no pieces.
std::vector<std::string_view> split(std::string_view text, std::string_view separator,
                                    std::size_t limit);

struct PrintResult {
  std::size_t written = 0;  // In bytes, the line feed included, also on a console.
  std::error_code error;
};

// Writes `text` and one "\n" to standard output in exactly one unbuffered write.
// A short write is not retried and is no error: it shows in `written`.
// The bytes go out unchanged, except that a Windows console gets them decoded from
// UTF-8 to UTF-16 (U+FFFD for what is malformed), whatever its code page.
PrintResult print_line(std::string_view text);

}  // namespace platform
