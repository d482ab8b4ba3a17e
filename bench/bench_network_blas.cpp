// The floor of the CPU forward passes: their cblas_sgemm and cblas_sgemv calls alone, on the
// same sizes, with the FLOP counts; compare with BM_PolicyEvaluation and BM_ValueEvaluation.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <vector>

#include "bench/BenchSetup.h"
#include "network/Network.h"
#include "network/NetworkWeights.h"

namespace {

constexpr int POINTS = NETWORK_POINTS;

// Runs each layer's matrix product over column and output buffers made once, outside the loop.
void run_products(benchmark::State& bench, const std::vector<LayerWeights>& layers) {
    Network::get_instance();  // one BLAS thread per caller, as in the engine
    std::vector<float> columns(1152 * POINTS, 0.5f);
    std::vector<float> output(256 * POINTS);
    double flops = 0.0;
    for (const LayerWeights& layer : layers) {
        const LayerShape& shape = layer.shape;
        flops += 2.0 * shape.outputs * shape.inputs * (shape.filter == 0 ? 1 : shape.filter * shape.filter * POINTS);
    }
    for (auto _ : bench) {
        for (const LayerWeights& layer : layers) {
            const LayerShape& shape = layer.shape;
            if (shape.filter == 0) {
                cblas_sgemv(CblasRowMajor, CblasNoTrans, shape.outputs, shape.inputs, 1.0f, layer.weights,
                            shape.inputs, columns.data(), 1, 0.0f, output.data(), 1);
            } else {
                const int depth = shape.inputs * shape.filter * shape.filter;
                cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, shape.outputs, POINTS, depth, 1.0f,
                            layer.weights, depth, columns.data(), POINTS, 0.0f, output.data(), POINTS);
            }
        }
        benchmark::ClobberMemory();
    }
    bench.counters["GFLOP"] = flops * 1e-9;
    bench.counters["FLOP/s"] = benchmark::Counter(flops, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PolicyMatrixProducts(benchmark::State& bench) {
    run_products(bench, policy_network_layers());
}
BENCHMARK(BM_PolicyMatrixProducts)->Unit(benchmark::kMillisecond);

void BM_ValueMatrixProducts(benchmark::State& bench) {
    run_products(bench, value_network_layers());
}
BENCHMARK(BM_ValueMatrixProducts)->Unit(benchmark::kMillisecond);

}  // namespace
