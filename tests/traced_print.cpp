// Shows each print call on standard error: the bytes written, "!" for an error, a space.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

PrintResult traced_print_line(std::string_view text) {
  const PrintResult result = print_line(text);
  std::fprintf(stderr, "%d%s ", static_cast<int>(result.written), result.error ? "!" : "");
  return result;
}

}  // namespace platform
