#pragma once

// The flag the benchmarks read themselves: --large adds the biggest sizes.
// Every other argument is passed on to Google Benchmark as it came.

#include <cstring>
#include <vector>

namespace vossic_bench {

struct CommandLine {
  bool large = false;            // --large was given
  std::vector<char*> benchmark;    // argv without --large, program name first
};

inline CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--large") == 0) {
      line.large = true;
    } else {
      line.benchmark.push_back(argv[i]);
    }
  }
  return line;
}

}  // namespace vossic_bench
