// The command line: what each option does to Settings, which messages it prints, and how
// errors and --help end the program.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/Logging.h"
#include "gtp/Options.h"
#include "gtp/Settings.h"

namespace {

// Runs the option parser on made-up command lines and checks three things together: the result it
// returns, the text on both output streams, and the values left in Settings. Settings is shared by
// the whole process, so the fixture restores the defaults before and after each test, and a test
// that applies several command lines restores them itself where it needs a fresh start. The apply
// helper adds the program name, captures the output and returns everything as one Outcome. Some
// expectations depend on whether the build uses OpenCL.
struct Outcome {
    OptionResult result;
    bool gtp_mode;
    std::string out;
    std::string err;
};

// A log file still open at the end of a test is closed here. A test that closes it itself must
// therefore set the pointer to null, or the same stream would be closed twice.
class Options : public ::testing::Test {
protected:
    void SetUp() override { GtpDriver::set_default_options(); }

    void TearDown() override {
        if (Settings::log_file != nullptr) {
            std::fclose(Settings::log_file);
        }
        GtpDriver::set_default_options();
    }

    static Outcome apply(std::vector<std::string> args) {
        // Option parsing starts after the program name, so one is put in front. This has to happen
        // before the pointers below are taken, as inserting moves the strings they point into.
        args.insert(args.begin(), "vantok");
        std::vector<const char*> argv;
        for (const auto& arg : args) {
            argv.push_back(arg.c_str());
        }
        bool gtp_mode = false;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const OptionResult result =
            apply_options(static_cast<int>(argv.size()), argv.data(), gtp_mode);
        std::string err = ::testing::internal::GetCapturedStderr();
        std::string out = ::testing::internal::GetCapturedStdout();
        return {result, gtp_mode, out, err};
    }

    // The process id in the name keeps test programs running at the same time from sharing a file.
    static std::string temp_path(const char* name) {
        return (std::filesystem::temp_directory_path() /
                (std::string("vantok_options_") + std::to_string(getpid()) + "_" + name))
            .string();
    }
};

// The default thread count depends on the machine; what a request prints follows from it.
std::string thread_message(int requested) {
    // With a default of 8 threads, a request for 1000 is clamped to 8 and says so, 2 is announced
    // as "Using 2 thread(s).", and 8 prints nothing. Requests of 0 and -3 count as 1. The function
    // reads the current setting, so where the request may lower it, call this before applying the
    // options.
    const int wanted = requested < 1 ? 1 : requested;
    if (wanted > Settings::threads) {
        return "Clamping threads to maximum = " + std::to_string(Settings::threads) + "\n";
    }
    if (wanted < Settings::threads) {
        return "Using " + std::to_string(wanted) + " thread(s).\n";
    }
    return "";
}

TEST_F(Options, NoneLeavesTheDefaultsSilently) {
    const int threads = Settings::threads;
    const Outcome got = apply({});
    EXPECT_EQ(got.result, OptionResult::RUN);
    EXPECT_FALSE(got.gtp_mode);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(Settings::threads, threads);
    EXPECT_TRUE(Settings::ponder);
    EXPECT_TRUE(Settings::use_book);
    EXPECT_TRUE(Settings::use_nets);
    EXPECT_FALSE(Settings::komi_adjust);
    EXPECT_FALSE(Settings::quiet);
    // This is the largest int, so by default playouts are in effect unlimited.
    EXPECT_EQ(Settings::max_playouts, 2147483647);
    EXPECT_EQ(Settings::lag_buffer, 100);
    EXPECT_EQ(Settings::log_file, nullptr);
}

// The visit thresholds differ between the OpenCL build and the other one, so a change to a default
// has to be made in the matching branch. The thread count depends on the machine and is only
// checked against its bounds.
TEST_F(Options, DefaultsOfThisConfiguration) {
    EXPECT_GE(Settings::threads, 1);
    EXPECT_LE(Settings::threads, MAX_THREADS);
#ifdef USE_OPENCL
    EXPECT_EQ(Settings::policy_expand_visits, 25);
    EXPECT_EQ(Settings::policy_reexpand_step, 350);
    EXPECT_EQ(Settings::value_eval_visits, 2);
    EXPECT_EQ(Settings::row_tiles, 5);
    EXPECT_TRUE(Settings::gpu_ids.empty());
#else
    EXPECT_EQ(Settings::policy_expand_visits, 85);
    EXPECT_EQ(Settings::policy_reexpand_step, 3000);
    EXPECT_EQ(Settings::value_eval_visits, 9);
#endif
}

TEST_F(Options, ThreadRequestsAreClampedToTheDefault) {
    for (const int requested : {1000, 2, 1, 0, -3}) {
        // An earlier round may have lowered the count, so the machine's default is put back before
        // it is read as the maximum.
        GtpDriver::set_default_options();
        const int most = Settings::threads;
        const std::string expected = thread_message(requested);
        const Outcome got = apply({"--threads", std::to_string(requested)});
        EXPECT_EQ(got.result, OptionResult::RUN);
        EXPECT_EQ(got.err, expected) << "requested " << requested;
        EXPECT_EQ(Settings::threads, std::clamp(requested, 1, most)) << "requested " << requested;
    }
}

// Pondering is on by default, so a playout limit alone is a contradiction and stops the program.
// The same limit passes once --noponder is given.
TEST_F(Options, PlayoutLimitNeedsNoPonder) {
    Outcome got = apply({"--playouts", "1000"});
    EXPECT_EQ(got.result, OptionResult::STOP_ERROR);
    EXPECT_EQ(got.err,
              "Nonsensical options: Playouts are restricted but thinking on the opponent's "
              "time is still allowed. Add --noponder if you want a weakened engine.\n");

    GtpDriver::set_default_options();
    got = apply({"-p", "1000", "--noponder"});
    EXPECT_EQ(got.result, OptionResult::RUN);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(Settings::max_playouts, 1000);
    EXPECT_FALSE(Settings::ponder);
}

// The message disappears but the result is still an error, so a caller has to go by the result and
// not by the output. Parse errors are different: they are printed even with --quiet.
TEST_F(Options, QuietSilencesEvenTheFatalMessage) {
    const Outcome got = apply({"--quiet", "--playouts", "1000"});
    EXPECT_EQ(got.result, OptionResult::STOP_ERROR);
    EXPECT_EQ(got.err, "");
}

// The lag buffer comes first on this command line, yet its message comes second, after the one for
// -k. Messages follow the order in which options are applied, not the order in which they are
// typed. The other flags given here print nothing.
TEST_F(Options, FlagsAndTheirMessagesInApplicationOrder) {
    const Outcome got = apply({"--lagbuffer", "50", "-k", "--nobook", "--nonets", "-g"});
    EXPECT_EQ(got.result, OptionResult::RUN);
    EXPECT_TRUE(got.gtp_mode);
    EXPECT_EQ(got.err,
              "Adjusting komi for territory scoring rules.\n"
              "Using per-move time margin of 0.50s.\n");
    EXPECT_TRUE(Settings::komi_adjust);
    EXPECT_FALSE(Settings::use_book);
    EXPECT_FALSE(Settings::use_nets);
    EXPECT_EQ(Settings::lag_buffer, 50);
}

// The value counts hundredths of a second, so 20 is shown as 0.20s. Giving the default of 100
// changes nothing and stays silent. Zero is the smallest value accepted.
TEST_F(Options, LagBufferIsOnlyAnnouncedWhenItChanges) {
    Outcome got = apply({"--lagbuffer", "100"});
    EXPECT_EQ(got.err, "");
    got = apply({"--lagbuffer=20"});
    EXPECT_EQ(got.err, "Using per-move time margin of 0.20s.\n");
    EXPECT_EQ(Settings::lag_buffer, 20);
    got = apply({"--lagbuffer=0"});
    EXPECT_EQ(got.result, OptionResult::RUN);
    EXPECT_EQ(Settings::lag_buffer, 0);
}

// A negative margin would lengthen every move beyond the clock: refused like the other
// contradictory options.
TEST_F(Options, NegativeLagBufferIsRefused) {
    // The last value is the lowest int, so it still parses as a number and is refused for its
    // sign, not for its form.
    for (const char* lag : {"-1", "-20", "-2147483648"}) {
        const Outcome got = apply({"--lagbuffer", lag});
        EXPECT_EQ(got.result, OptionResult::STOP_ERROR) << lag;
        EXPECT_EQ(got.err,
                  "Nonsensical options: The time margin (--lagbuffer) cannot be negative.\n")
            << lag;
        // The refused value is not stored: the default is still in place.
        EXPECT_EQ(Settings::lag_buffer, 100) << lag;
    }
}

// A command line without the program name, and the full error text expected for it.
struct ErrorCase {
    std::vector<std::string> args;
    std::string message;
};

// The texts are compared whole, so a change in their wording shows up here. A repeated option is
// reported by its long name even when typed as -t. Without OpenCL, --rowtiles and --gpu are not
// defined at all and fail like any unknown option.
TEST_F(Options, ParseErrorsEndWithTheLibraryMessage) {
    const ErrorCase cases[] = {
        {{"--foo"}, "ERROR: unrecognised option '--foo'\n"},
        {{"game.sgf"},
         "ERROR: too many positional options have been specified on the command line\n"},
        {{"--threads", "abc"}, "ERROR: the argument ('abc') for option '--threads' is invalid\n"},
        {{"--threads"}, "ERROR: the required argument for option '--threads' is missing\n"},
        {{"-t", "1", "-t", "2"}, "ERROR: option '--threads' cannot be specified more than once\n"},
        {{"--quiet", "--bogus"}, "ERROR: unrecognised option '--bogus'\n"},
#ifndef USE_OPENCL
        {{"--rowtiles", "5"}, "ERROR: unrecognised option '--rowtiles'\n"},
        {{"--gpu", "0"}, "ERROR: unrecognised option '--gpu'\n"},
#endif
    };
    for (const auto& c : cases) {
        const Outcome got = apply(c.args);
        EXPECT_EQ(got.result, OptionResult::STOP_ERROR) << c.args[0];
        EXPECT_EQ(got.err, c.message);
    }
}

// Help wins although the other options stand before it: komi adjustment stays off and the log file
// is not even created.
TEST_F(Options, HelpPrintsTheListAndAppliesNothing) {
    const std::string log = temp_path("help.log");
    const Outcome got = apply({"--logfile", log, "-k", "-h"});
    EXPECT_EQ(got.result, OptionResult::STOP_OK);
    EXPECT_EQ(got.err, "");
    EXPECT_NE(got.out.find("Allowed options:\n"), std::string::npos);
    // The bracket belongs to the short form printed before the long name. The number is the
    // default thread count of this machine, so it is read from Settings.
    EXPECT_NE(got.out.find("--threads ] arg (=" + std::to_string(Settings::threads) + ")"),
              std::string::npos);
    EXPECT_NE(got.out.find("Requires --noponder."), std::string::npos);
    EXPECT_EQ(got.out.substr(got.out.size() - 2), "\n\n");
#ifdef USE_OPENCL
    EXPECT_NE(got.out.find("--rowtiles arg (=5)"), std::string::npos);
#else
    EXPECT_EQ(got.out.find("--rowtiles"), std::string::npos);
    EXPECT_EQ(got.out.find("--gpu"), std::string::npos);
#endif
    EXPECT_FALSE(Settings::komi_adjust);
    EXPECT_EQ(Settings::log_file, nullptr);
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(Options, LogFileIsAnnouncedThenReceivesLaterMessages) {
    const std::string log = temp_path("announce.log");
    // A file left from an earlier run could add its own text to what is read back.
    std::filesystem::remove(log);
    const Outcome got = apply({"--logfile", log, "--threads", "1000"});
    EXPECT_EQ(got.result, OptionResult::RUN);
    const std::string clamp = thread_message(1000);
    // The announcement goes to standard error only. The file receives what is printed after it,
    // here the message about the threads.
    EXPECT_EQ(got.err, "Logging to " + log + ".\n" + clamp);
    ASSERT_NE(Settings::log_file, nullptr);
    // Closing writes out buffered text, so the file can be read back through a second stream. The
    // pointer is then cleared for TearDown.
    std::fclose(Settings::log_file);
    Settings::log_file = nullptr;

    std::FILE* file = std::fopen(log.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // One byte is held back when reading, and the string is built from the number of bytes read.
    char content[256] = {};
    const std::size_t got_bytes = std::fread(content, 1, sizeof(content) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(content, got_bytes), clamp);
    std::filesystem::remove(log);
}

// A log file that cannot be opened is not fatal: the program runs on without one.
TEST_F(Options, UnopenableLogFileIsReportedAndNotUsed) {
    const Outcome got = apply({"-l", "/nonexistent-dir/x.log"});
    EXPECT_EQ(got.result, OptionResult::RUN);
    EXPECT_EQ(got.err, "Could not open log file /nonexistent-dir/x.log.\n");
    EXPECT_EQ(Settings::log_file, nullptr);
}

TEST_F(Options, QuietWithLogFileOpensItButLogsNoDiagnostics) {
    const std::string log = temp_path("quiet.log");
    std::filesystem::remove(log);
    const Outcome got = apply({"--quiet", "--logfile", log, "--lagbuffer", "50"});
    EXPECT_EQ(got.result, OptionResult::RUN);
    EXPECT_EQ(got.err, "");
    ASSERT_NE(Settings::log_file, nullptr);
    // Called directly to show that quiet also holds for messages printed after the options have
    // been applied.
    log_printf("diagnostic\n");
    std::fclose(Settings::log_file);
    Settings::log_file = nullptr;
    EXPECT_TRUE(std::filesystem::exists(log));
    // The size is taken after closing, when any buffered text would have reached the file. Zero
    // therefore means nothing was logged.
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
    std::filesystem::remove(log);
}

#ifdef USE_OPENCL
// Values are held between 1 and 19, so 25 becomes 19 and 0 becomes 1. The message shows the
// clamped number, and the default of 5 prints nothing.
TEST_F(Options, RowTilesAreClampedAndAnnouncedWhenChanged) {
    const std::pair<const char*, int> cases[] = {{"5", 5}, {"25", 19}, {"0", 1}, {"7", 7}};
    for (const auto& [value, tiles] : cases) {
        GtpDriver::set_default_options();
        const Outcome got = apply({"--rowtiles", value});
        EXPECT_EQ(got.result, OptionResult::RUN);
        EXPECT_EQ(Settings::row_tiles, tiles);
        EXPECT_EQ(got.err, tiles == 5 ? std::string()
                                      : "Splitting the board in " + std::to_string(tiles) +
                                            " tiles.\n");
    }
}

// A single id becomes a list of one. Repeating the option is a parse error, so it cannot be used
// to name a second device.
TEST_F(Options, GpuIdsBuildTheDeviceList) {
    Outcome got = apply({"--gpu", "1"});
    EXPECT_EQ(got.result, OptionResult::RUN);
    EXPECT_EQ(Settings::gpu_ids, std::vector<int>{1});
    GtpDriver::set_default_options();
    got = apply({"--gpu", "0", "--gpu", "2"});
    EXPECT_EQ(got.result, OptionResult::STOP_ERROR);
    EXPECT_EQ(got.err, "ERROR: option '--gpu' cannot be specified more than once\n");
    got = apply({"--gpu", "x"});
    EXPECT_EQ(got.result, OptionResult::STOP_ERROR);
    EXPECT_EQ(got.err, "ERROR: the argument ('x') for option '--gpu' is invalid\n");
}
#endif

}  // namespace
