#pragma once
// The few options the start routine answers itself, before anything else runs: a user asking what the
// program is, or which version it is, gets the answer on standard output, not a window.
#include <string>

namespace plat::start {

struct Options {
  enum class Answer { OpenWindow, Help, Version, Misuse };
  Answer answer = Answer::OpenWindow;
  // With Misuse: the option that is not known, as given.
  std::string unknown;
};

// Options come first, as POSIX utilities take them: -h/--help and -V/--version; "--" or the first
// argument that is not an option ends them, and what follows is the program's own command line. Any other
// option is a Misuse. No arguments: OpenWindow.
Options readOptions(int argc, const char* const* argv);

// Answers what readOptions found and returns the exit code to leave with: 0 after the usage or the version
// on standard output (1, with one line on standard error, when it could not be written), 2 after one line
// on standard error for an unknown option. Not for OpenWindow.
int answerOptions(const Options& options, const char* program);

}  // namespace plat::start
