// Fails fatally in the way that its argument names, "throw" or "exhaust". It uses nothing
// from the platform layer, so it also shows that the run time is linked in unasked.
#include <cstddef>
#include <string_view>

namespace {
volatile bool exhausted = false;
}

// The linker routes malloc through here. Merely asking for a huge block would leave
// memory for the failure's handling, and so hide any allocation in it.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size) {
  return exhausted ? nullptr : __real_malloc(size);
}
// NOLINTEND(bugprone-reserved-identifier)

int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  if (argc > 1 && std::string_view(argv[1]) == "throw") throw argc;
  exhausted = true;
  char* volatile block = new char;
  delete block;
}
