// Whole output files written through a temporary file renamed into place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/FileReplacement.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named from the process id and the test name, so runs side
// by side do not meet. The destructor removes it even when an ASSERT has ended the test early.
class FileReplacementTest : public ::testing::Test {
protected:
    FileReplacementTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("vantok_replace_" + std::to_string(::getpid()) + "_" + test->name());
        fs::create_directories(folder);
    }
    ~FileReplacementTest() override { fs::remove_all(folder); }

    // Binary mode keeps the bytes as they are. A missing file reads as an empty string, so a check
    // for empty content proves nothing about the file's existence; entries() does that.
    static std::string content(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What the folder holds besides the named entries: left-over temporary files.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

}  // namespace

TEST_F(FileReplacementTest, CreatesAndReplacesWholeFiles) {
    const fs::path path = folder / "Out.SGF";
    ASSERT_TRUE(replace_file_contents(path.string(), "a longer first text\n"));
    EXPECT_EQ(content(path), "a longer first text\n");
    // A shorter text leaves nothing of the longer one behind.
    ASSERT_TRUE(replace_file_contents(path.string(), "short"));
    EXPECT_EQ(content(path), "short");
    // An empty text must still leave a file; the folder listing below shows that it exists and
    // that no temporary file remains.
    ASSERT_TRUE(replace_file_contents(path.string(), ""));
    EXPECT_EQ(content(path), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"Out.SGF"});
}

TEST_F(FileReplacementTest, KeepsTheUsualPermissions) {
    const fs::path path = folder / "game.sgf";
    // With mask 022 a file asked for as 0666 comes out as 0644, the permissions expected below.
    // The mask belongs to the whole process, so the old one is put back before the check.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(replace_file_contents(path.string(), "x"));
    ::umask(mask);
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// A rename onto the link's own path would turn the link into a regular file and leave the target
// old, so the link has to be resolved first.
TEST_F(FileReplacementTest, FollowsALinkAndKeepsIt) {
    const fs::path target = folder / "target.sgf";
    const fs::path link = folder / "link.sgf";
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    ASSERT_TRUE(replace_file_contents(link.string(), "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(content(target), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.sgf", "target.sgf"}));
}

TEST_F(FileReplacementTest, RefusesWhatCannotBeAFileAndLeavesNoTrace) {
    const fs::path fifo = folder / "pipe.sgf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder / "sub");
    fs::create_symlink(folder / "missing" / "x.sgf", folder / "dangling.sgf");
    for (const fs::path& path : {folder / "sub", fifo, folder / "missing" / "game.sgf",
                                 folder / "dangling.sgf", fs::path("/dev/null"), fs::path()}) {
        EXPECT_FALSE(replace_file_contents(path.string(), "text")) << path;
    }
    // A name with a NUL byte would reach the system cut short, as another file's name.
    EXPECT_FALSE(replace_file_contents((folder / "cut").string() + std::string(1, '\0') + ".sgf",
                                       "text"));
    // A refusal must also leave the target's kind alone: a rename over the pipe would have put a
    // regular file in its place.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"dangling.sgf", "pipe.sgf", "sub"}));
}

TEST_F(FileReplacementTest, StreamedFileAppearsOnlyWhenCommitted) {
    const fs::path file = folder / "records.bin";
    std::ofstream(file) << "old";
    {
        FileReplacement replacement(file.string());
        ASSERT_TRUE(replacement.good());
        EXPECT_TRUE(replacement.write("....", 4));
        EXPECT_TRUE(replacement.write("body", 4));
        // Goes back over the four placeholder bytes once the body is written, as for a header
        // known only at the end; the body at offset 4 must stay.
        EXPECT_TRUE(replacement.write_at(0, "HEAD", 4));
        EXPECT_EQ(content(file), "old") << "the old file stays until the commit";
        EXPECT_EQ(entries().size(), 2u) << "the temporary file sits beside it";
        EXPECT_TRUE(replacement.commit());
    }
    EXPECT_EQ(content(file), "HEADbody");
    EXPECT_EQ(entries(), std::vector<std::string>{"records.bin"});

    {
        // Leaves scope without a commit, so the destructor has to remove the temporary file.
        FileReplacement abandoned(file.string());
        EXPECT_TRUE(abandoned.write("half", 4));
    }
    EXPECT_EQ(content(file), "HEADbody") << "a replacement given up leaves the old file whole";
    EXPECT_EQ(entries(), std::vector<std::string>{"records.bin"});

    // A folder cannot be replaced by a file. The object still takes calls after that, and each
    // reports failure.
    FileReplacement refused(folder.string());
    EXPECT_FALSE(refused.good());
    EXPECT_FALSE(refused.write("x", 1));
    EXPECT_FALSE(refused.commit());
}

// The temporary file is named beside the target, yet no longer than a name the system accepts:
// a target name of the longest length still gets its file.
TEST_F(FileReplacementTest, NamesOfTheLongestLengthAreWritten) {
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // Also stops the test when pathconf gives -1, and keeps the lengths computed below positive.
    ASSERT_GT(longest, 20);
    for (const long length : {longest - 1, longest}) {
        // With a limit of 255 this makes 251 letters and the four of the ending, 255 in all;
        // anything added to that for a temporary name would exceed the limit.
        const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'g') + ".sgf";
        ASSERT_TRUE(replace_file_contents((folder / name).string(), "first")) << length;
        ASSERT_TRUE(replace_file_contents((folder / name).string(), "second")) << length;
        EXPECT_EQ(content(folder / name), "second") << length;
        EXPECT_EQ(entries(), std::vector<std::string>{name}) << length;
        fs::remove(folder / name);
    }
    // Two long names that differ only at their ends do not share a temporary file.
    const std::string stem(static_cast<std::size_t>(longest) - 5, 'h');
    // Both are open at once and committed in reverse order, so a shared temporary file would show
    // as mixed or missing text.
    FileReplacement first((folder / (stem + "1.sgf")).string());
    FileReplacement second((folder / (stem + "2.sgf")).string());
    ASSERT_TRUE(first.write("one", 3));
    ASSERT_TRUE(second.write("two", 3));
    ASSERT_TRUE(second.commit());
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(content(folder / (stem + "1.sgf")), "one");
    EXPECT_EQ(content(folder / (stem + "2.sgf")), "two");
}
