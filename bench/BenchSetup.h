// What the benchmarks share: the engine's default settings and the game collection they read.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "gtp/Settings.h"
#include "search/ThreadPool.h"

// The settings the engine starts with (playout temperature, thresholds, ...), written once,
// whichever benchmark thread comes first.
inline void use_engine_defaults() {
    static std::once_flag written;
    std::call_once(written, GtpDriver::set_default_options);
}

// The collection named by VANTOK_BENCH_SGF, else the 1000-game sample of the data folder.
inline std::string bench_collection_file() {
    if (const char* chosen = std::getenv("VANTOK_BENCH_SGF")) {
        return chosen;
    }
    const auto source = std::filesystem::path(__FILE__).parent_path();
    return (source / ".." / ".." / "shared" / "data" / "games" / "sample-1000.sgf").string();
}

// The engine's pool with one worker per hardware thread, started once for every benchmark that
// needs it; a benchmark limits its own jobs through Settings::threads.
inline void start_thread_pool() {
    static std::once_flag started;
    std::call_once(started, [] { Utils::thread_pool.initialize(std::thread::hardware_concurrency()); });
}

// The number in the environment variable `name`, else `fallback`.
inline int bench_env_int(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}
