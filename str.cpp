#include <string_view>

#include "platform/platform.h"

int main() {
  constexpr std::string_view s = "мама|мыла|раму|с|мылом";
  for (const std::string_view str : platform::split(s, "|", 3)) {
    // Unchecked on purpose: callers are promised status 0 even if a write fails.
    platform::print_line(str);
  }
}
