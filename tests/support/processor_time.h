// How much processor time a process has used so far, read from /proc, for tests that hold a program
// to an idle budget.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace gf::test {

// User and system time together; negative when the process cannot be read.
inline std::chrono::duration<double> processor_time(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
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

}  // namespace gf::test
