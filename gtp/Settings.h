// The one process-wide configuration record: defaults written once at start-up,
// then changed only by the command line and, for four search fields, by each new search.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Settings {

inline bool ponder;
inline bool use_book;
inline int threads;
inline int max_playouts;
inline bool use_nets;
inline bool komi_adjust;
inline int policy_expand_visits;
inline int pattern_expand_visits;  // written by every search constructor
inline int lag_buffer;             // centiseconds
#ifdef USE_OPENCL
inline std::vector<int> gpu_ids;
inline int row_tiles;
#endif
inline float playout_local_threshold;
inline float unvisited_value;
inline float prior_width_base;
inline float prior_width_slope;
inline float puct_coefficient;
inline float uct_coefficient;      // written by every search constructor
inline float prior_penalty;
inline float softmax_temperature;
inline float value_mix_start;
inline float value_mix_end;
inline float playout_weight_temperature;
inline int value_eval_visits;
inline float rave_equivalence;     // written by every search constructor
inline float prior_coefficient;    // written by every search constructor
inline int nets_max_children;
inline int policy_reexpand_step;
inline int playout_random_moves;
inline std::string log_file_name;
inline std::FILE* log_file;
inline bool quiet;

}  // namespace Settings

// The largest thread pool the engine runs with.
inline constexpr int MAX_THREADS = 128;

namespace GtpDriver {

// Writes every default into Settings; the thread count is the number of hardware threads,
// clamped to 1..MAX_THREADS. Runs once, before the command line is applied.
void set_default_options();

}  // namespace GtpDriver
