// Gathering network training records from game collections, and the files they are written to.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "network/FinalOwnership.h"
#include "network/NetTuner.h"
#include "network/TrainingRecords.h"
#include "sgf/SgfNode.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

namespace fs = std::filesystem;

struct RecordFileContents {
    std::string name;
    std::uint32_t version = 0;
    std::uint32_t record_size = 0;
    std::uint64_t count = 0;
    std::vector<std::vector<std::uint8_t>> records;

    // The int32 field after the planes.
    std::int32_t field(std::size_t record, int index) const {
        std::int32_t value;
        std::memcpy(&value, records[record].data() + PACKED_PLANE_BYTES + 4 * index, 4);
        return value;
    }
    // The ownership bytes after the three fields of a value record, with their padding.
    std::vector<std::uint8_t> ownership(std::size_t record) const {
        const auto start = records[record].begin() + PACKED_PLANE_BYTES + 12;
        return {start, start + OWNERSHIP_RECORD_BYTES};
    }
};

RecordFileContents read_records(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> header(TRAINING_HEADER_BYTES);
    in.read(header.data(), TRAINING_HEADER_BYTES);
    RecordFileContents file;
    file.name.assign(header.data(), 8);
    std::memcpy(&file.version, header.data() + 8, 4);
    std::memcpy(&file.record_size, header.data() + 12, 4);
    std::memcpy(&file.count, header.data() + 16, 8);
    std::vector<std::uint8_t> record(file.record_size);
    while (file.record_size > 0 && in.read(reinterpret_cast<char*>(record.data()), file.record_size)) {
        file.records.push_back(record);
    }
    return file;
}

// Runs each test in a folder of its own, where the gatherer writes its files.
class NetTunerTest : public testing::Test {
protected:
    NetTunerTest() {
        // The value records' ownership comes from playouts.
        ensure_playout_settings();
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("vantok_nettune_" + std::to_string(::getpid()) + "_" + test->name());
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
    }
    ~NetTunerTest() override {
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    // Gathers from a collection of the given games; the summary lines land in `summary`.
    NetGatheringCounts gather(const std::vector<std::string>& games, const NetSampling& sampling = {}) {
        std::ofstream(folder / "games.sgf") << [&] {
            std::string text;
            for (const auto& game : games) {
                text += game + "\n";
            }
            return text;
        }();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        NetTuner tuner;
        const NetGatheringCounts counts = tuner.gather_training_data((folder / "games.sgf").string(), sampling);
        summary = testing::internal::GetCapturedStdout();
        log = testing::internal::GetCapturedStderr();
        return counts;
    }

    fs::path folder;
    fs::path previous;
    std::string summary;
    std::string log;
};

const std::string FIVE_MOVES = "(;GM[1]SZ[19]KM[7.5]RE[W+R];B[pd];W[dp];B[pp];W[dd];B[fq])";

}  // namespace

TEST_F(NetTunerTest, GameOfMMovesGivesMMinusTwoRecordsOfEachKind) {
    const NetGatheringCounts counts = gather({FIVE_MOVES});
    EXPECT_EQ(counts.training_positions, 3u);
    EXPECT_EQ(counts.testing_positions, 0u);
    EXPECT_EQ(summary, "3 training positions.\n0 testing positions.\n");
    EXPECT_NE(log.find("Total games in file: 1\nShuffling...\n"), std::string::npos);
    EXPECT_NE(log.find("Gathering pass done.\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(POLICY_TESTING_FILE));

    const RecordFileContents policy = read_records(POLICY_TRAINING_FILE);
    EXPECT_EQ(policy.name, "VTKPOLIC");
    EXPECT_EQ(policy.version, 1u);
    EXPECT_EQ(policy.record_size, static_cast<std::uint32_t>(POLICY_RECORD_BYTES));
    ASSERT_EQ(policy.count, 3u);
    ASSERT_EQ(policy.records.size(), 3u);
    const RecordFileContents value = read_records(VALUE_TRAINING_FILE);
    EXPECT_EQ(value.name, "VTKVALUE");
    EXPECT_EQ(value.version, 3u);
    EXPECT_EQ(value.record_size, 1820u);
    ASSERT_EQ(value.records.size(), 3u);

    // Each record holds the position's planes and the moves from there; white won the game.
    SgfNode root;
    root.load_text(FIVE_MOVES.substr(2));
    const std::vector<int> moves = root.main_line_moves();
    const FinalOwnership final_position = final_ownership(root.state_at(root.main_line_length() - 1));
    for (std::size_t t = 0; t < 3; t++) {
        const HistoryState& state = root.state_at(static_cast<int>(t) - 1);
        NetworkPlanes planes;
        Network::gather_policy_planes(state, planes, nullptr);
        const PackedPlanes expected = pack_planes(planes);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), policy.records[t].begin())) << t;
        EXPECT_EQ(policy.field(t, 0), point_index(moves[t]));
        EXPECT_EQ(policy.field(t, 1), point_index(moves[t + 1]));
        EXPECT_EQ(policy.field(t, 2), point_index(moves[t + 2]));

        planes.clear();
        Network::gather_value_planes(state, planes);
        const PackedPlanes expected_value = pack_planes(planes);
        EXPECT_TRUE(std::equal(expected_value.begin(), expected_value.end(), value.records[t].begin())) << t;
        EXPECT_EQ(value.field(t, 0), static_cast<std::int32_t>(t));
        EXPECT_EQ(value.field(t, 1), t % 2 == 1 ? 1 : 0) << "white moves at odd t";
        EXPECT_EQ(value.field(t, 2), point_index(moves[t]));
        // Then the game's final ownership from the side to move's view, padded with zeros.
        const OwnershipBytes expected_ownership = final_position.bytes_for(t % 2 == 0 ? BLACK : WHITE);
        std::vector<std::uint8_t> expected_tail(expected_ownership.begin(), expected_ownership.end());
        expected_tail.resize(OWNERSHIP_RECORD_BYTES, 0);
        EXPECT_EQ(value.ownership(t), expected_tail) << t;
    }
    // Q16 is column 15, row 15.
    EXPECT_EQ(policy.field(0, 0), 15 * 19 + 15);
}

TEST_F(NetTunerTest, GamesThatGiveFewerRecords) {
    struct Case {
        const char* name;
        std::string game;
        std::uint64_t records;
    };
    const Case cases[] = {
        {"handicap", "(;GM[1]SZ[19]HA[2]AB[pd][dp]RE[B+R];W[pp];B[dd];W[fq];B[qf])", 0},
        {"no result", "(;GM[1]SZ[19];B[pd];W[dp];B[pp];W[dd];B[fq])", 0},
        {"a 9x9 game", "(;GM[1]SZ[9]RE[B+R];B[ee];W[cc];B[gg];W[cg];B[gc])", 0},
        {"a pass as the third move", "(;GM[1]SZ[19]RE[B+R];B[pd];W[dp];B[];W[dd];B[fq])", 0},
        {"a pass as the fifth move", "(;GM[1]SZ[19]RE[B+R];B[pd];W[dp];B[pp];W[dd];B[];W[fq];B[qf])", 2},
        {"a played pass followed by two stones", "(;GM[1]SZ[19]RE[B+R];B[];W[dp];B[pp];W[dd];B[fq])", 2},
        {"an illegal main-line move", "(;GM[1]SZ[19]RE[B+R];B[pd];W[pd];B[pp];W[dd];B[fq])", 0},
    };
    for (const Case& c : cases) {
        const NetGatheringCounts counts = gather({c.game});
        EXPECT_EQ(counts.training_positions, c.records) << c.name;
        EXPECT_EQ(counts.policy_records, c.records) << c.name;
        EXPECT_EQ(read_records(POLICY_TRAINING_FILE).records.size(), c.records) << c.name;
    }
}

// A move text that cannot be read ends that game's walk; the pass goes on with the other games.
TEST_F(NetTunerTest, UnreadableMovesEndOnlyTheirGame) {
    const std::vector<std::string> games = {
        // The load stops at the last move, so the walk has five moves.
        "(;GM[1]SZ[19]RE[B+R];B[pd];W[dp];B[pp];W[dd];B[fq];W[zz])",
        // Loads, but a main-line list alternating from black reads W[zz].
        "(;GM[1]SZ[19]RE[B+R];W[pd];B[dp]W[zz];W[pp];B[dd];W[fq])",
        FIVE_MOVES,
    };
    NetGatheringCounts counts;
    ASSERT_NO_THROW(counts = gather(games));
    EXPECT_EQ(counts.training_positions, 6u);
    EXPECT_EQ(read_records(POLICY_TRAINING_FILE).records.size(), 6u);
    EXPECT_NE(log.find("Gathering pass done.\n"), std::string::npos);
}

TEST_F(NetTunerTest, CollectionWithoutGamesWritesEmptyFiles) {
    const NetGatheringCounts counts = gather({"not a game record"});
    EXPECT_EQ(counts.training_positions, 0u);
    EXPECT_EQ(summary, "0 training positions.\n0 testing positions.\n");
    EXPECT_NE(log.find("Gathering pass done.\n"), std::string::npos);
    const RecordFileContents policy = read_records(POLICY_TRAINING_FILE);
    EXPECT_EQ(policy.name, "VTKPOLIC");
    EXPECT_EQ(policy.count, 0u);
}

TEST_F(NetTunerTest, SamplingChoosesWhereEachGameGoes) {
    std::vector<std::string> games(250, FIVE_MOVES);
    NetSampling sampling;
    sampling.test_games = 10;
    sampling.policy_games = 40;
    sampling.value_positions = 1;
    sampling.ownership_playouts = 1;  // what this test reads of a record is not its ownership
    const NetGatheringCounts counts = gather(games, sampling);
    // Testing games give every position to both testing files.
    EXPECT_EQ(counts.testing_positions, 30u);
    EXPECT_EQ(read_records(POLICY_TESTING_FILE).count, 30u);
    EXPECT_EQ(read_records(VALUE_TESTING_FILE).count, 30u);
    // Of the other 240, 40 give every position to the policy file, each one drawn position to the
    // value file; a position drawn from a policy game counts once. The record counts cover both sets.
    EXPECT_EQ(counts.policy_records, 30u + 120u);
    EXPECT_EQ(counts.value_records, 30u + 240u);
    EXPECT_EQ(read_records(POLICY_TRAINING_FILE).count, 120u);
    EXPECT_EQ(read_records(VALUE_TRAINING_FILE).count, 240u);
    EXPECT_EQ(counts.training_positions, 120u + 200u);
    EXPECT_EQ(summary, "320 training positions.\n30 testing positions.\n");
    // Progress after every hundredth game only.
    EXPECT_NE(log.find("Game 100, "), std::string::npos);
    EXPECT_NE(log.find("Game 200, "), std::string::npos);
    EXPECT_EQ(log.find("Game 250, "), std::string::npos);
}

TEST_F(NetTunerTest, UnwritableFileEndsThePassWithoutFiles) {
    fs::create_directory(VALUE_TRAINING_FILE);
    const NetGatheringCounts counts = gather({FIVE_MOVES});
    EXPECT_EQ(counts.training_positions, 0u);
    EXPECT_EQ(summary, "0 training positions.\n0 testing positions.\n");
    EXPECT_NE(log.find("Gathering stopped"), std::string::npos);
    EXPECT_FALSE(fs::exists(POLICY_TRAINING_FILE)) << "no half-made record set is left";
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(NetTunerTest, ValuePositionsAreDrawnAsBeforeFromTheSameRandomSequence) {
    // Twelve games of 6 to 12 moves, game i playing along its own row (row 16 - i), so that the
    // move field of a record tells the game and the move (column t). The shuffle and the value
    // draws come from rand(); from the same seed they must pick these positions, the ones the
    // gatherer picked before it also read each game's final ownership.
    std::vector<std::string> games;
    for (int i = 0; i < 12; i++) {
        std::string game = std::string("(;GM[1]SZ[19]KM[7.5]RE[") + (i % 2 == 0 ? "B" : "W") + "+R]";
        for (int t = 0; t < 6 + i % 7; t++) {
            game += std::string(";") + (t % 2 == 0 ? "B[" : "W[") + static_cast<char>('a' + t)
                    + static_cast<char>('c' + i) + "]";
        }
        games.push_back(game + ")");
    }
    NetSampling sampling;
    sampling.policy_games = 0;
    sampling.value_positions = 2;
    std::srand(20261217);
    gather(games, sampling);
    const RecordFileContents value = read_records(VALUE_TRAINING_FILE);
    // (row, moves played) of each record: two positions of each game, the games in shuffled order.
    std::vector<std::pair<int, int>> chosen;
    for (std::size_t r = 0; r < value.records.size(); r++) {
        EXPECT_EQ(value.field(r, 2) % 19, value.field(r, 0)) << "record " << r << ": column t";
        chosen.emplace_back(value.field(r, 2) / 19, value.field(r, 0));
    }
    const std::vector<std::pair<int, int>> expected = {
        {6, 2},  {6, 3},  {7, 1},  {7, 4},  {12, 4}, {12, 6}, {13, 0}, {13, 6},
        {8, 3},  {8, 4},  {15, 3}, {15, 4}, {14, 2}, {14, 4}, {5, 1},  {5, 4},
        {10, 4}, {10, 5}, {16, 2}, {16, 3}, {9, 1},  {9, 2},  {11, 6}, {11, 8},
    };
    EXPECT_EQ(chosen, expected);
}

TEST_F(NetTunerTest, ValueRecordsCarryTheFinalOwnershipFromTheSideToMovesView) {
    // Black's one string covers the board but for eyes on every fourth point and the 3x3 corner
    // at A1, where white's two stones end up captured: every point is black's when the game ends.
    std::string game = "(;GM[1]SZ[19]KM[7.5]RE[B+R]PL[B]AB";
    const auto add_point = [&game](int x, int y) {
        game.append({'[', static_cast<char>('a' + x), static_cast<char>('a' + 18 - y), ']'});
    };
    for (int y = 0; y < 19; y++) {
        for (int x = 0; x < 19; x++) {
            if ((x > 2 || y > 2) && (x % 4 != 2 || y % 4 != 2)) {
                add_point(x, y);
            }
        }
    }
    const int moves[5][2] = {{2, 0}, {1, 1}, {0, 2}, {0, 0}, {2, 1}};
    for (int t = 0; t < 5; t++) {
        game += t % 2 == 0 ? ";B" : ";W";
        add_point(moves[t][0], moves[t][1]);
    }
    game += ")";
    const NetGatheringCounts counts = gather({game});
    ASSERT_EQ(counts.value_records, 3u);
    const RecordFileContents value = read_records(VALUE_TRAINING_FILE);
    ASSERT_EQ(value.records.size(), 3u);
    const int stone = 9 * 19 + 9;  // K10, a stone of the big string
    const int eye = 10 * 19 + 10;  // L11, one of its eyes
    const int corner = 0;          // A1, white's stone
    for (std::size_t t = 0; t < 3; t++) {
        const bool black_to_move = t % 2 == 0;
        const std::vector<std::uint8_t> owned = value.ownership(t);
        for (const int point : {stone, eye, corner}) {
            if (black_to_move) {
                EXPECT_GE(owned[point], point == corner ? 240 : 255) << "t " << t << ", point " << point;
            } else {
                EXPECT_LE(owned[point], point == corner ? 15 : 0) << "t " << t << ", point " << point;
            }
        }
    }
    // One ownership a game: the records of one side to move carry the same bytes.
    EXPECT_EQ(value.ownership(0), value.ownership(2));
}
