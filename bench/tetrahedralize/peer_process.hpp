// Running a peer mesher as a separate program: finding it, a scratch folder
// for the files the harness writes and reads back, and a timed run.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vossic_bench {

// The program's path when `name` is an executable file in a PATH folder.
std::optional<std::filesystem::path> find_program(const std::string& name);

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ProcessRun {
  double seconds = 0;         // wall time from start to exit
  double peak_megabytes = 0;  // the program's largest resident set
  double processor_seconds = 0;  // user and system time: less swayed by a busy machine
};

// Runs `arguments` (the program first) in `folder` with its standard output
// and error sent to `log`, and gives its wall and processor time and peak memory; a
// program that could not start or exited other than 0 gives a message
// instead.
std::expected<ProcessRun, std::string> run_timed(const std::vector<std::string>& arguments,
                                             const std::filesystem::path& folder, const std::filesystem::path& log);

// The number after the last occurrence of `marker` in the file, if any (the
// peers print their own meshing times this way).
std::optional<double> number_after(const std::filesystem::path& file, const std::string& marker);

}  // namespace vossic_bench
