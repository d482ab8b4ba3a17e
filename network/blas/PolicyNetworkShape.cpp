// The CPU configuration's policy network: narrower than the device's, since every evaluation
// runs on the search threads themselves.
#include "network/NetworkWeights.h"

const std::array<LayerShape, 13> POLICY_NETWORK_SHAPE = {{
    {5, 32, 96},
    {3, 96, 128},
    {3, 128, 128}, {3, 128, 128}, {3, 128, 128}, {3, 128, 128}, {3, 128, 128},
    {3, 128, 128}, {3, 128, 128}, {3, 128, 128}, {3, 128, 128}, {3, 128, 128},
    {3, 128, 1},
}};
