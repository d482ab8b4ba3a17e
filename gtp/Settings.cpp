#include "gtp/Settings.h"

#include <algorithm>
#include <climits>
#include <thread>

namespace GtpDriver {

void set_default_options() {
    // hardware_concurrency() is 0 when the platform cannot tell.
    const int hardware = static_cast<int>(std::min(std::thread::hardware_concurrency(), 1024u));
    Settings::threads = std::clamp(hardware, 1, MAX_THREADS);

    Settings::ponder = true;
    Settings::use_book = true;
    Settings::max_playouts = INT_MAX;
    Settings::use_nets = true;
    Settings::komi_adjust = false;
    Settings::lag_buffer = 100;

    // A policy evaluation costs far more on the host than on a device, so the CPU
    // configuration expands and evaluates less often.
#ifdef USE_OPENCL
    Settings::policy_expand_visits = 25;
    Settings::policy_reexpand_step = 350;
    Settings::value_eval_visits = 2;
    Settings::gpu_ids.clear();
    Settings::row_tiles = 5;
#else
    Settings::policy_expand_visits = 85;
    Settings::policy_reexpand_step = 3000;
    Settings::value_eval_visits = 9;
#endif

    Settings::playout_local_threshold = 32.0f;
    Settings::unvisited_value = 1.1f;
    Settings::prior_width_base = 25.44f;
    Settings::prior_width_slope = 4.72f;
    Settings::puct_coefficient = 1.1f;
    Settings::prior_penalty = 0.0018f;
    Settings::softmax_temperature = 0.75f;
    Settings::value_mix_start = 0.66f;
    Settings::value_mix_end = 0.49f;
    Settings::playout_weight_temperature = 1.0f;
    Settings::nets_max_children = 10;
    Settings::playout_random_moves = 4;

    // Every search constructor writes these before anything reads them.
    Settings::pattern_expand_visits = 0;
    Settings::uct_coefficient = 0.0f;
    Settings::rave_equivalence = 0.0f;
    Settings::prior_coefficient = 0.0f;

    Settings::log_file_name.clear();
    Settings::log_file = nullptr;
    Settings::quiet = false;
}

}  // namespace GtpDriver
