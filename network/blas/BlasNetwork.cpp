// The forward passes of the CPU configuration: both networks through CBLAS on the calling thread.
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "board/FastState.h"
#include "board/Logging.h"
#include "network/Network.h"
#include "network/NetworkTensors.h"
#include "network/NetworkWeights.h"
#include "network/blas/Convolution.h"

namespace {

// Floats of the widest tensor a network's convolutions read or write.
size_t widest_tensor(const std::vector<LayerWeights>& layers) {
    int widest = NETWORK_INPUT_PLANES;
    for (const LayerWeights& layer : layers) {
        if (layer.shape.filter != 0) {
            widest = std::max({widest, layer.shape.inputs, layer.shape.outputs});
        }
    }
    return static_cast<size_t>(widest) * NETWORK_POINTS;
}

// Runs the convolution layers [first, end) from buffer `a` through `b`, exchanging the two
// after each layer; the last layer's output is in `a` afterwards.
void run_convolutions(std::vector<LayerWeights>::const_iterator first,
                      std::vector<LayerWeights>::const_iterator end, std::vector<float>& a,
                      std::vector<float>& b) {
    for (auto layer = first; layer != end; ++layer) {
        const LayerShape& shape = layer->shape;
        convolve(shape.filter, shape.inputs, shape.outputs, a.data(), layer->weights, layer->biases, b.data());
        std::swap(a, b);
    }
}

}  // namespace

void Network::initialize() {
    // Every search thread calls the library itself: each call must run on its caller alone,
    // never hand work to a pool of the library's own.
    openblas_set_num_threads(1);
    log_printf("BLAS core: MKL %s\n", openblas_get_corename());
    // The layers over the compiled-in arrays, laid out before any search thread reads them.
    policy_network_layers();
    value_network_layers();
}

float Network::forward_value(const NetworkPlanes& planes, int k) {
    const std::vector<LayerWeights>& layers = value_network_layers();
    const size_t size = widest_tensor(layers);
    std::vector<float> a(size);
    std::vector<float> b(size);
    write_input_tensor(planes, k, a.data());

    // Twelve convolutions, then two fully connected layers.
    const auto connected = layers.end() - 2;
    run_convolutions(layers.begin(), connected, a, b);

    const LayerWeights& hidden_layer = connected[0];
    const int hidden_size = hidden_layer.shape.outputs;
    std::vector<float> hidden(static_cast<size_t>(hidden_size));
    cblas_sgemv(CblasRowMajor, CblasNoTrans, hidden_size, hidden_layer.shape.inputs, 1.0f, hidden_layer.weights,
                hidden_layer.shape.inputs, a.data(), 1, 0.0f, hidden.data(), 1);
    for (int j = 0; j < hidden_size; j++) {
        hidden[static_cast<size_t>(j)] = elu(hidden[static_cast<size_t>(j)], hidden_layer.biases[j]);
    }

    const LayerWeights& output_layer = connected[1];
    float z = 0.0f;
    cblas_sgemv(CblasRowMajor, CblasNoTrans, 1, hidden_size, 1.0f, output_layer.weights, hidden_size,
                hidden.data(), 1, 0.0f, &z, 1);
    z += output_layer.biases[0];
    return (std::tanh(z) + 1.0f) * 0.5f;
}

std::vector<ScoredMove> Network::forward_policy(const FastState& state, const NetworkPlanes& planes, int k) {
    const std::vector<LayerWeights>& layers = policy_network_layers();
    const size_t size = widest_tensor(layers);
    std::vector<float> a(size);
    std::vector<float> b(size);
    write_input_tensor(planes, k, a.data());
    run_convolutions(layers.begin(), layers.end(), a, b);

    return policy_moves(state, a, k);
}
