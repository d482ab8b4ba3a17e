// The OpenCL configuration's policy network.
#include "network/NetworkWeights.h"

// Lists thirteen convolutions as filter, inputs, outputs; each layer's inputs must equal the
// previous layer's outputs.
const std::array<LayerShape, 13> POLICY_NETWORK_SHAPE = {{
    {5, 32, 128},
    {3, 128, 192},
    {3, 192, 192}, {3, 192, 192}, {3, 192, 192}, {3, 192, 192}, {3, 192, 192},
    {3, 192, 192}, {3, 192, 192}, {3, 192, 192}, {3, 192, 192}, {3, 192, 192},
    {3, 192, 1},
}};
