// The program's outputs checked together before anything is written: every path can be written
// (its folder exists, it is not a folder), none is the input, no two are the same file (except the
// null device), and an option's value is not an option name. Also the program's write safety:
// the temporary file is removed when a signal ends the program.
#pragma once

#include <string>
#include <vector>

struct ProgramOutput
{
  std::string option;  // "--output", "--svg", "--report"
  std::string path;    // "-" for standard output
};

// "" when every output can be written, else a one-line message naming the option and the path.
// iInput is empty for the built-in sample. Paths are compared by the file they name (links
// followed; device and inode where the file exists). oToStandardOutput (may be null) gets
// whether one of the outputs goes to standard output.
std::string CheckOutputs(const std::string& iInput, const std::vector<ProgramOutput>& iOutputs,
                         bool* oToStandardOutput);

// "" for a file-name value, else the message: a value that starts with '-' (other than "-"
// itself, standard output) is an option name given where a value belongs ("-o --quiet").
std::string RefuseOptionNameAsValue(const std::string& iValue);

// Installs the signal handlers that remove a half-written temporary file. When the environment
// variable MOX_EXTRAPOLATE_TEST_PAUSE_WRITE is set (tests only), every write into a temporary file
// pauses halfway for up to that many seconds (default 20), so a test can signal the program
// while the file is half written.
void InstallWriteSafety();
