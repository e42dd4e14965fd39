#pragma once
// The main of every benchmark program: the figures only (the game's info lines are turned down to
// warnings), then whatever the program must close after its last benchmark.

#include <functional>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

inline int runBenchmarks(int argc, char** argv, const std::function<void()>& atEnd = {}) {
    spdlog::set_level(spdlog::level::warn);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd) atEnd();
    return 0;
}
