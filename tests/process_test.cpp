// What holds on every operating system.
#include "tests/process.h"

#include <doctest.h>

namespace {

// In hexadecimal, so that a compiler that misreads the source cannot agree with itself.
const std::string line1 = "\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0\n";
// Four letters of two bytes each and the line feed make the 9 in the traces below.
const std::string line2 = "\xD0\xBC\xD1\x8B\xD0\xBB\xD0\xB0\n";
// The third piece keeps its separators: ten letters are 20 bytes, and two bars and the line feed
// bring it to 23.
const std::string line3 =
    "\xD1\x80\xD0\xB0\xD0\xBC\xD1\x83|\xD1\x81|\xD0\xBC\xD1\x8B\xD0\xBB\xD0\xBE\xD0\xBC\n";
const std::string lines = line1 + line2 + line3;
// A line written in two parts would show an extra pair of brackets.
const std::string writes = "[" + line1 + "][" + line2 + "][" + line3 + "]";

}  // namespace

TEST_CASE("three prints, exact bytes, silence and status 0, whatever standard output is") {
  struct Case {
    std::string name;
    Output output;
    std::string out, prints;
  };
  for (const Case& c : std::vector<Case>{
           {"file", Output::file, lines, "9 9 23 "},
           {"pipe", Output::pipe, lines, "9 9 23 "},
           {"write boundaries", Output::message_pipe, writes, "9 9 23 "},
           {"null device", Output::null_device, "", "9 9 23 "},
           {"missing", Output::missing, "", "0! 0! 0! "},
           {"read-only", Output::read_only, "", "0! 0! 0! "},
           {"broken pipe", Output::broken_pipe, "", "0! 0! 0! "},
       }) {
    INFO(c.name);
    const Outcome outcome = run({str_program}, c.output);
    CHECK(outcome.status == 0);
    CHECK(outcome.out == c.out);
    CHECK(outcome.err == "");
    // str discards the results of its prints, so the traced program shows them: "0! " is no bytes
    // and an error.
    CHECK(run({traced_program}, c.output).err == c.prints);
  }
}

TEST_CASE("arguments and standard input are ignored") {
  // Had any of these words been used as an option, text or limit, the output would differ.
  const Outcome outcome = run({str_program, "--help", "a|b", "/?", "2"}, Output::pipe);
  CHECK(outcome.status == 0);
  CHECK(outcome.out == lines);
  CHECK(outcome.err == "");
  CHECK(outcome.input_untouched);
}

TEST_CASE("an interrupt ends a blocked write with status 2") {
  for (const Key key : {Key::ctrl_c, Key::ctrl_break}) {
    CAPTURE(key);
    const Outcome outcome = interrupt_blocked_write(key);
    // On Linux, death by the signal itself would give a negative status, so 2 shows that the
    // handler ran.
    CHECK(outcome.status == 2);
    CHECK(outcome.err == "");
  }
}

TEST_CASE("a fatal failure gives one line on standard error and status 2") {
  for (const std::string failure : {"exhaust", "throw"}) {
    CAPTURE(failure);
    // After "exhaust" every malloc in the child returns null, so the message has to come out
    // without one.
    const Outcome outcome = run({fatal_program, failure}, Output::pipe);
    CHECK(outcome.status == 2);
    CHECK(outcome.out == "");
    CHECK(outcome.err == "str: out of memory or another fatal failure\n");
  }
}
