/*
 * Cuts pieces off the front of a shrinking view, so no text is copied.
 */
#include "platform/platform.h"

namespace platform {

std::vector<std::string_view> split(std::string_view text, std::string_view separator,
                                    std::size_t limit) {
  std::vector<std::string_view> pieces;
  // Returning here also keeps `limit - 1` below from wrapping around to the largest size_t.
  if (limit == 0) return pieces;
  while (!separator.empty() && pieces.size() < limit - 1) {
    const std::size_t end = text.find(separator);
    if (end == std::string_view::npos) break;
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end + separator.size());
  }
  pieces.push_back(text);
  return pieces;
}

}  // namespace platform
