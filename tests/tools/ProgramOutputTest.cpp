// End-to-end tests of where mox-extrapolate writes: devices and pipes written through, standard
// output, symbolic links followed, colliding paths and missing folders refused before anything is
// written, option names given as values, and no temporary file left when a signal ends a write.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ProgramRunner.h"

namespace {

std::string FlatGrid()
{
  return ReadWhole(std::string(MOX_SOURCE_DIR) + "/examples/flat-grid.obj");
}

// A flat n x n grid of quads as OBJ text.
std::string GridObj(int iN)
{
  std::string text;
  for (int j = 0; j <= iN; ++j)
    for (int i = 0; i <= iN; ++i)
      text += "v " + std::to_string(i) + " " + std::to_string(j) + " 0\n";
  for (int j = 0; j < iN; ++j)
    for (int i = 0; i < iN; ++i) {
      const int a = j * (iN + 1) + i + 1;
      text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + iN + 2) + " " +
              std::to_string(a + iN + 1) + "\n";
    }
  return text;
}

bool IsCharDevice(const char* iPath)
{
  struct stat info;
  return lstat(iPath, &info) == 0 && S_ISCHR(info.st_mode);
}

// The result of a plain run on the flat grid, to compare the other ways of writing it with.
std::string PlainResult()
{
  ScratchFolder folder;
  folder.Write("in.obj", FlatGrid());
  const ProgramResult run = RunProgram({"--quiet", "in.obj", "-o", "out.obj"}, folder.path);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return ReadWhole(folder.Path("out.obj"));
}

int CountLines(const std::string& iText)
{
  return static_cast<int>(std::count(iText.begin(), iText.end(), '\n'));
}

}  // namespace

// A device stays a device: /dev/null swallows the result, /dev/full refuses it with the reason.
TEST(ProgramOutput, DevicesAreWrittenThroughNotReplaced)
{
  ScratchFolder folder;
  folder.Write("in.obj", FlatGrid());
  const ProgramResult null = RunProgram({"--quiet", "in.obj", "-o", "/dev/null", "--report", "/dev/null"}, folder.path);
  EXPECT_EQ(null.exitCode, 0) << null.err;
  EXPECT_TRUE(IsCharDevice("/dev/null"));

  const ProgramResult full = RunProgram({"--quiet", "in.obj", "-o", "/dev/full"}, folder.path);
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_NE(full.err.find("cannot write '/dev/full': No space left on device"), std::string::npos) << full.err;
  EXPECT_TRUE(IsCharDevice("/dev/full"));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"in.obj"});
}

// A named pipe gets the result through it and stays a pipe.
TEST(ProgramOutput, PipeIsWrittenThrough)
{
  ScratchFolder folder;
  folder.Write("in.obj", FlatGrid());
  ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);
  // Open for reading first (without waiting for a writer); the result fits in the pipe's buffer.
  const int reader = open(folder.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ProgramResult run = RunProgram({"--quiet", "in.obj", "-o", "pipe"}, folder.path);
  std::string received;
  char buffer[65536];
  ssize_t got;
  while ((got = read(reader, buffer, sizeof(buffer))) > 0)
    received.append(buffer, static_cast<size_t>(got));
  close(reader);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(received, PlainResult());
  struct stat info;
  ASSERT_EQ(lstat(folder.Path("pipe").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"in.obj", "pipe"}));
}

// "-" and /dev/stdout put the result alone on standard output; the summary goes to standard error.
TEST(ProgramOutput, StandardOutputGetsTheResultAlone)
{
  ScratchFolder folder;
  folder.Write("in.obj", FlatGrid());
  const std::string expected = PlainResult();
  for (const char* target : {"-", "/dev/stdout"}) {
    const ProgramResult run = RunProgram({"--quiet", "in.obj", "-o", target}, folder.path);
    EXPECT_EQ(run.exitCode, 0) << target << ": " << run.err;
    EXPECT_EQ(run.out, expected) << target;
    EXPECT_EQ(CountLines(run.err), 1) << target << ": " << run.err;
    EXPECT_NE(run.err.find("faces 24 -> "), std::string::npos) << target << ": " << run.err;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"in.obj"}) << target;
  }
  struct stat info;
  ASSERT_EQ(lstat("/dev/stdout", &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));

  // The built-in sample with its result on standard output draws no picture unless asked.
  const ProgramResult sample = RunProgram({"--quiet", "-o", "-"}, folder.path);
  EXPECT_EQ(sample.exitCode, 0) << sample.err;
  EXPECT_EQ(sample.out.rfind("# ", 0), 0u);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"in.obj"});
}

// -o on a link writes the link's target (created when the link dangles) and keeps the link; the
// temporary file is made beside the target, in the target's folder.
TEST(ProgramOutput, LinksAreFollowedToTheirTarget)
{
  ScratchFolder folder;
  folder.Write("in.obj", FlatGrid());
  ASSERT_EQ(mkdir(folder.Path("elsewhere").c_str(), 0755), 0);
  const std::string target = folder.Path("elsewhere/result.obj");
  {
    std::ofstream old(target);
    old << "old\n";
  }
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(symlink("elsewhere/result.obj", folder.Path("link.obj").c_str()), 0);
  ASSERT_EQ(symlink("link.obj", folder.Path("chain.obj").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere/new.obj", folder.Path("dangling.obj").c_str()), 0);
  const std::string expected = PlainResult();

  for (const char* link : {"link.obj", "chain.obj"}) {
    const ProgramResult run = RunProgram({"--quiet", "in.obj", "-o", link}, folder.path);
    EXPECT_EQ(run.exitCode, 0) << link << ": " << run.err;
    EXPECT_EQ(ReadWhole(target), expected) << link;
    struct stat info;
    ASSERT_EQ(lstat(folder.Path(link).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << link;
  }
  const ProgramResult dangling = RunProgram({"--quiet", "in.obj", "-o", "dangling.obj"}, folder.path);
  EXPECT_EQ(dangling.exitCode, 0) << dangling.err;
  EXPECT_EQ(ReadWhole(folder.Path("elsewhere/new.obj")), expected);

  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"chain.obj", "dangling.obj", "elsewhere", "in.obj", "link.obj"}));
  // The target's folder holds the two results and nothing else.
  std::remove(target.c_str());
  std::remove(folder.Path("elsewhere/new.obj").c_str());
  EXPECT_EQ(rmdir(folder.Path("elsewhere").c_str()), 0) << "a temporary file was left beside the target";
}

// Paths that name the same file, however they are spelt, are refused before anything is written.
TEST(ProgramOutput, CollidingPathsAreRefusedBeforeWriting)
{
  ScratchFolder folder;
  const std::string input = FlatGrid();
  folder.Write("in.obj", input);
  folder.Write("old.svg", "old picture\n");
  ASSERT_EQ(symlink("in.obj", folder.Path("link.obj").c_str()), 0);
  ASSERT_EQ(link(folder.Path("in.obj").c_str(), folder.Path("hard.obj").c_str()), 0);
  const std::vector<std::string> entries = folder.Entries();
  const std::vector<std::vector<std::string>> cases = {
    {"in.obj", "-o", "in.obj"},
    {"in.obj", "-o", "./in.obj"},
    {"in.obj", "-o", folder.Path("in.obj")},
    {"in.obj", "-o", "link.obj"},
    {"in.obj", "-o", "hard.obj"},
    {"link.obj", "-o", "in.obj"},
    {"in.obj", "--svg", "in.obj"},
    {"in.obj", "--report", "link.obj"},
    {"in.obj", "-o", "out.obj", "--report", "out.obj"},
    {"in.obj", "-o", "out.obj", "--svg", "./out.obj"},
    {"in.obj", "-o", "out.obj", "--svg", "old.svg", "--report", folder.Path("old.svg")},
    {"in.obj", "-o", "-", "--svg", "-"},
    {"in.obj", "-o", "-", "--report", "/dev/stdout"},
  };
  for (const auto& arguments : cases) {
    std::string label;
    for (const std::string& argument : arguments)
      label += argument + " ";
    const ProgramResult run = RunProgram(arguments, folder.path);
    EXPECT_EQ(run.exitCode, 2) << label << ": " << run.err;
    EXPECT_EQ(CountLines(run.err), 1) << label << ": " << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << label << ": " << run.err;
    EXPECT_EQ(run.out, "") << label;
    EXPECT_EQ(folder.Entries(), entries) << label;
    EXPECT_EQ(ReadWhole(folder.Path("in.obj")), input) << label;
    EXPECT_EQ(ReadWhole(folder.Path("old.svg")), "old picture\n") << label;
  }
}

// Every output's folder is checked before the first file is written: no result without its
// picture or report.
TEST(ProgramOutput, EveryOutputFolderIsCheckedFirst)
{
  ScratchFolder folder;
  folder.Write("in.obj", FlatGrid());
  folder.Write("plain", "a file, not a folder\n");
  ASSERT_EQ(mkdir(folder.Path("sub").c_str(), 0755), 0);
  const std::vector<std::vector<std::string>> cases = {
    {"-o", "none/out.obj"},
    {"-o", "out.obj", "--svg", "none/pic.svg"},
    {"-o", "out.obj", "--report", "none/r.json"},
    {"-o", "out.obj", "--report", "sub"},
    {"-o", "out.obj", "--svg", "sub/"},
    {"-o", "plain/out.obj"},
    {"-o", "out.obj", "--report", "/dev/full/r.json"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> arguments = {"--quiet", "in.obj"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult run = RunProgram(arguments, folder.path);
    EXPECT_EQ(run.exitCode, 2) << options.back() << ": " << run.err;
    EXPECT_NE(run.err.find(options.back()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"in.obj", "plain", "sub"})) << options.back();
  }
  rmdir(folder.Path("sub").c_str());
}

// An option name where a path belongs is refused; "-" alone is standard output.
TEST(ProgramOutput, OptionNameAsValueIsRefused)
{
  ScratchFolder folder;
  folder.Write("in.obj", FlatGrid());
  const std::vector<std::vector<std::string>> cases = {
    {"in.obj", "-o", "--quiet"},
    {"in.obj", "-o", "-q"},
    {"in.obj", "--svg", "--report", "r.json"},
    {"in.obj", "--report", "--length", "2"},
    {"in.obj", "-o", "out.obj", "--svg", "-o"},
  };
  for (const auto& arguments : cases) {
    const ProgramResult run = RunProgram(arguments, folder.path);
    EXPECT_EQ(run.exitCode, 2) << arguments[2] << " " << arguments[3] << ": " << run.err;
    EXPECT_NE(run.err.find("is an option name, not a file name"), std::string::npos) << run.err;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"in.obj"});
  }
  // A file whose name starts with '-' is still reachable as ./-name.
  const ProgramResult dotted = RunProgram({"--quiet", "in.obj", "-o", "./--quiet"}, folder.path);
  EXPECT_EQ(dotted.exitCode, 0) << dotted.err;
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"--quiet", "in.obj"}));
}

// SIGTERM or SIGINT while the result is half written: the program ends by that signal, the
// temporary file is gone and the file it would have replaced is untouched. The test hook pauses
// the write halfway so the signal lands mid-write every time.
TEST(ProgramOutput, SignalDuringAWriteRemovesTheTemporaryFile)
{
  ScratchFolder folder;
  folder.Write("grid.obj", GridObj(120));
  for (const int signal : {SIGTERM, SIGINT}) {
    folder.Write("out.obj", "precious\n");
    StartedProgram program = StartProgram({"--quiet", "grid.obj", "-o", "out.obj"}, folder.path,
                                          {"MOX_EXTRAPOLATE_TEST_PAUSE_WRITE=20"});
    ASSERT_GT(program.pid, 0);
    // Wait (at most 20 s) for the half-written temporary file.
    bool halfWritten = false;
    for (int wait = 0; wait < 2000 && !halfWritten; ++wait) {
      for (const std::string& entry : folder.Entries()) {
        struct stat info;
        if (entry.find(".tmp-") != std::string::npos && stat(folder.Path(entry).c_str(), &info) == 0 &&
            info.st_size > 100000)
          halfWritten = true;
      }
      if (!halfWritten)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(halfWritten) << "no half-written temporary file appeared";
    kill(program.pid, signal);
    int endedBy = 0;
    const ProgramResult run = WaitProgram(program, &endedBy);
    EXPECT_EQ(endedBy, signal) << "exit " << run.exitCode << ": " << run.err;
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"grid.obj", "out.obj"})) << strsignal(signal);
    EXPECT_EQ(ReadWhole(folder.Path("out.obj")), "precious\n");
  }
}
