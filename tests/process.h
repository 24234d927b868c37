// Starts real processes; linux_test.cpp and windows_test.cpp each implement this.
#pragma once

#include <string>
#include <vector>

// Relative to the tests' build directory. Windows adds the ".exe" itself.
inline const std::string str_program = "../str";
inline const std::string traced_program = "./traced_str";
inline const std::string fatal_program = "./fatal";

// What a child's standard output is.
enum class Output { file, pipe, message_pipe, null_device, missing, read_only, broken_pipe };

enum class Key { ctrl_c, ctrl_break };

struct Outcome {
  int status = 0;   // Negative for death by a signal.
  std::string out;  // From a message pipe, each write stands in [brackets].
  std::string err;
  bool input_untouched = false;
};

// Runs a program, its name followed by its arguments, to its end, and kills it if that
// takes too long. Its standard input is a pipe that holds one byte and stays open.
Outcome run(const std::vector<std::string>& command, Output output);

// Starts `str` on a full pipe and interrupts it once its first write has blocked.
Outcome interrupt_blocked_write(Key key);
