// Benchmarks of the engine's hot paths; figures are what performance claims quote.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
