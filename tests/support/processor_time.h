// How much processor time a process has used so far, read from /proc, for tests that hold a program
// to an idle budget.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace gf::test {

// User and system time together, from a /proc stat file of a process or of one of its threads;
// negative when it cannot be read.
inline std::chrono::duration<double> processor_time_in(const std::string& stat_path) {
    std::ifstream stat(stat_path);
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t command_end = content.rfind(')');
    if (command_end == std::string::npos || command_end + 2 > content.size())
        return std::chrono::duration<double>(-1);
    // The fields after the command's closing parenthesis: state is the 3rd field, utime the 14th.
    std::istringstream fields(content.substr(command_end + 2));
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
    if (field.size() < 13)
        return std::chrono::duration<double>(-1);
    const double ticks = std::stod(field[11]) + std::stod(field[12]);
    return std::chrono::duration<double>(ticks / static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

// User and system time together; negative when the process cannot be read.
inline std::chrono::duration<double> processor_time(pid_t pid) {
    return processor_time_in("/proc/" + std::to_string(pid) + "/stat");
}

// The same for the threads of the process whose name does not begin with `left_out` (a thread's name
// as the process gave it, at most 15 characters); negative when the process cannot be read.
inline std::chrono::duration<double> processor_time_without(pid_t pid, const std::string& left_out) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    std::chrono::duration<double> sum{0};
    std::filesystem::directory_iterator threads(tasks, error);
    if (error)
        return std::chrono::duration<double>(-1);
    for (const auto& thread : threads) {
        std::ifstream comm(thread.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(left_out, 0) == 0)
            continue;
        // A thread that ended meanwhile has nothing more to count.
        if (const auto used = processor_time_in((thread.path() / "stat").string()); used.count() > 0)
            sum += used;
    }
    return sum;
}

}  // namespace gf::test
