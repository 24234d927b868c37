PRESETS := linux windows-x86 windows-x64
SOURCES := $(wildcard *.cpp platform/*.h platform/*.cpp tests/*.h tests/*.cpp)
WINDOWS_SOURCES := platform/windows.cpp tests/windows_test.cpp
# clang-tidy cannot find the cross compiler's C++ headers by itself.
MINGW_HEADERS = $$(x86_64-w64-mingw32-g++ -print-file-name=include/c++)
MAKEFLAGS += --no-print-directory

.PHONY: run test

run:
	@tools/need cmake g++
	cmake --preset linux --log-level=WARNING
	cmake --build --preset linux --target str
	build/linux/str

test:
	@tools/need cmake g++ clang-format clang-tidy doctest-dev wine64 \
	  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
	set -e; for preset in $(PRESETS); do \
	  cmake --preset $$preset --log-level=WARNING; \
	  cmake --build --preset $$preset --parallel; \
	  ctest --preset $$preset --no-tests=error; \
	done
	clang-format --dry-run --Werror $(SOURCES)
	clang-tidy --quiet -p build/linux $(filter-out %.h $(WINDOWS_SOURCES),$(SOURCES))
	clang-tidy --quiet -p build/windows-x64 $(WINDOWS_SOURCES) \
	  --extra-arg=-isystem$(MINGW_HEADERS) --extra-arg=-isystem$(MINGW_HEADERS)/x86_64-w64-mingw32
