// The OpenCL device for the tests: set up once per test program, as at start-up, but quietly.
#pragma once

#include "gtp/Settings.h"
#include "network/Network.h"

// Makes sure the device, its program and both networks are set up.
inline Network& device_network() {
    const bool quiet = Settings::quiet;
    Settings::quiet = true;
    Network& network = Network::get_instance();
    Settings::quiet = quiet;
    return network;
}
