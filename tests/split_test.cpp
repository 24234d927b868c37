/*
 * Runs split over a table of inputs and checks each result by content and then by address, which
 * shows that the pieces point into the text. The macro makes doctest define main here, so it must
 * precede the include and stand in just one source file of the program.
 */
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest.h>

#include <cstdint>

#include "platform/platform.h"

using namespace std::string_view_literals;

TEST_CASE("split") {
  struct Case {
    const char* name;
    std::string_view text, separator;
    std::size_t limit;
    std::vector<std::string_view> pieces;
  };
  for (const Case& c : std::vector<Case>{
           {"the last piece holds the rest", "a|b|c|d", "|", 3, {"a", "b", "c|d"}},
           {"fewer pieces than the limit", "a|b", "|", SIZE_MAX, {"a", "b"}},
           {"no separator in the text", "abc", "|", 3, {"abc"}},
           {"empty pieces", "|a||", "|", 9, {"", "a", "", ""}},
           {"empty text", "", "|", 3, {""}},
           {"long separator", "a-b->c->", "->", 9, {"a-b", "c", ""}},
           {"overlapping separators", "aaaaa", "aa", 9, {"", "", "a"}},
           {"zero bytes", "a\0b|c"sv, "\0"sv, 9, {"a", "b|c"}},
           {"empty separator", "abc", "", 3, {"abc"}},
           {"limit 1", "a|b", "|", 1, {"a|b"}},
           {"limit 0", "a|b", "|", 0, {}},
       }) {
    INFO(std::string(c.name));
    const auto pieces = platform::split(c.text, c.separator, c.limit);
    REQUIRE(pieces == c.pieces);

    // Each piece starts one piece and one separator after the last: in "a-b->c->" they start at 0,
    // 5 and 8.
    std::size_t offset = 0;
    for (const std::string_view piece : pieces) {  // Views, not copies.
      CHECK(static_cast<const void*>(piece.data()) == c.text.data() + offset);
      offset += piece.size() + c.separator.size();
    }
  }
}
