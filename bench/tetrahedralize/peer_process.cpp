// Peers run as programs through fork and exec, never linked: only their
// command lines and file formats are used.

#include "tetrahedralize/peer_process.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vossic_bench {

std::optional<std::filesystem::path> find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vossic-tet-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::expected<ProcessRun, std::string> run_timed(const std::vector<std::string>& arguments,
                                             const std::filesystem::path& folder, const std::filesystem::path& log) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return std::unexpected("fork failed");
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The kernel's peak for a child counts the pages it shared with this
  // process before exec, so the program's own peak (VmHWM, kept per address
  // space) is sampled while it runs; the last sample before exit stands.
  int status = 0;
  struct rusage usage {};
  double peak_megabytes = 0;
  const std::string status_file = "/proc/" + std::to_string(child) + "/status";
  for (;;) {
    const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return std::unexpected("waitpid failed");
    if (const auto kilobytes = number_after(status_file, "VmHWM:")) peak_megabytes = *kilobytes / 1024.0;
    ::usleep(1000);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The scratch folder goes with the log, so the message keeps its end.
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > 300) text = "..." + text.substr(text.size() - 300);
    return std::unexpected(arguments[0] + " failed (exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                           "): " + text);
  }
  const auto in_seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  return ProcessRun{seconds, peak_megabytes, in_seconds(usage.ru_utime) + in_seconds(usage.ru_stime)};
}

std::optional<double> number_after(const std::filesystem::path& file, const std::string& marker) {
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  const char* begin = text.c_str() + at + marker.size();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  return value;
}

}  // namespace vossic_bench
