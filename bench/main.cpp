#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "bench/BenchRunner.h"
#include "bench/BenchSettings.h"
#include "bench/KillRunner.h"
#include "bench/LoadRunner.h"
#include "bench/ServeLoadRunner.h"
#include "qvsearch/Error.h"

namespace {

// Runs LoadRunner or KillRunner. Exit status 1 when anything failed (a search of the load; a
// mixture or a failed next command after a kill) or the run could not be made.
template <typename Runner>
int RunToCompletion() {
    try {
        Runner runner(qvsearch::bench::BenchSettings::FromEnvironment());
        return runner.Run() == 0 ? 0 : 1;
    } catch (const qvsearch::Error& error) {
        std::fprintf(stderr, "%s\n", error.ToString().toLocal8Bit().constData());
        return 1;
    }
}

}  // namespace

// qvsearch_bench [--qvsearch_explain | --qvsearch_load | --qvsearch_kill] [Google Benchmark
// options]
//   --qvsearch_explain  print the statements of every search and their plans instead of
//                       measuring
//   --qvsearch_load     run the load of concurrent command-line sessions (LoadRunner) instead
//                       of the benchmarks
//   --qvsearch_kill     kill searching programs and check what they leave (KillRunner)
//   --qvsearch_serve    the load of HTTP clients on qvsearch serve (ServeLoadRunner)
int main(int argc, char** argv) {
    bool explain = false;
    bool load = false;
    bool kill = false;
    bool serve = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--qvsearch_explain") == 0) {
            explain = true;
        } else if (std::strcmp(argv[i], "--qvsearch_load") == 0) {
            load = true;
        } else if (std::strcmp(argv[i], "--qvsearch_kill") == 0) {
            kill = true;
        } else if (std::strcmp(argv[i], "--qvsearch_serve") == 0) {
            serve = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Qt Sql and the time zones want an application object, the results list a widget one;
    // without a display it draws offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (load) return RunToCompletion<qvsearch::bench::LoadRunner>();
    if (kill) return RunToCompletion<qvsearch::bench::KillRunner>();
    if (serve) return RunToCompletion<qvsearch::bench::ServeLoadRunner>();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        qvsearch::bench::BenchRunner runner(qvsearch::bench::BenchSettings::FromEnvironment());
        if (explain) {
            runner.Explain();
        } else {
            runner.Register();
            benchmark::RunSpecifiedBenchmarks();
            runner.PrintSummary();
        }
    }
    benchmark::Shutdown();
    return 0;
}
