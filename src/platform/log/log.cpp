/*
 * Installs a colour logger on standard error as spdlog's default, at error level until the
 * SPDLOG_LEVEL variable, which is read last, overrides that level.
 */
#include "platform/log/log.h"

#include "base/fault.h"

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace gf::log {

void init_from_environment() {
    static bool initialised = false;
    fault_unless(!initialised, "The logger was initialised twice");
    initialised = true;
    auto logger = spdlog::stderr_color_mt("glimmerfen");
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::err);
    spdlog::cfg::load_env_levels();
}

}  // namespace gf::log
