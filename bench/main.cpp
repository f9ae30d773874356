#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "bench/BenchRunner.h"
#include "bench/BenchSettings.h"
#include "bench/LoadRunner.h"
#include "qvsearch/Error.h"

namespace {

// Exit status 1 when a search failed or the load could not run.
int RunLoad() {
    try {
        qvsearch::bench::LoadRunner runner(qvsearch::bench::BenchSettings::FromEnvironment());
        return runner.Run() == 0 ? 0 : 1;
    } catch (const qvsearch::Error& error) {
        std::fprintf(stderr, "%s\n", error.ToString().toLocal8Bit().constData());
        return 1;
    }
}

}  // namespace

// qvsearch_bench [--qvsearch_explain | --qvsearch_load] [Google Benchmark options]
//   --qvsearch_explain  print the statements of every search and their plans instead of
//                       measuring
//   --qvsearch_load     run the load of concurrent command-line sessions (LoadRunner) instead
//                       of the benchmarks
int main(int argc, char** argv) {
    bool explain = false;
    bool load = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--qvsearch_explain") == 0) {
            explain = true;
        } else if (std::strcmp(argv[i], "--qvsearch_load") == 0) {
            load = true;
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
    if (load) return RunLoad();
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
