#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstring>

#include "bench/BenchRunner.h"
#include "bench/BenchSettings.h"

// qvsearch_bench [--qvsearch_explain] [Google Benchmark options]
//   --qvsearch_explain  print the statements of every search and their plans instead of
//                       measuring
int main(int argc, char** argv) {
    bool explain = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--qvsearch_explain") == 0) {
            explain = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Qt Sql and the time zones want an application object.
    QCoreApplication app(argc, argv);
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
