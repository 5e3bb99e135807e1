// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Replacing a file keeps what the user set up around it (permissions, a symbolic link, and
// says so for hard links), works for the longest names, tidies away only the leftovers of
// killed saves, and an export never replaces its input, a pipe or what a link points to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "FileReplacement.h"
#include "TempFolder.h"
#include "WaveImages.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::vector<uint8_t> kOld{'o', 'l', 'd'};
const std::vector<uint8_t> kNew{'n', 'e', 'w', '!'};

std::string replace(const std::string& path, const std::vector<uint8_t>& bytes = kNew) {
    return writeFileReplacing(path, bytes.data(), int64_t(bytes.size()));
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void makeOld(const std::string& path) {
    struct timeval times[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

class Replacement : public ::testing::Test {
protected:
    void SetUp() override { previousMask = ::umask(022); }
    void TearDown() override { ::umask(previousMask); }
    TempFolder folder;
    mode_t previousMask = 0;
};

TEST_F(Replacement, KeepsPermissionsOfTheFileItReplaces) {
    for (const mode_t mode : {0600, 0640, 0755, 0444}) {
        writeBytes(folder / "doc", kOld);
        ASSERT_EQ(::chmod((folder / "doc").c_str(), mode), 0);
        EXPECT_EQ(replace(folder / "doc"), "");
        EXPECT_EQ(readBytes(folder / "doc"), kNew);
        EXPECT_EQ(modeOf(folder / "doc"), mode);
        fs::remove(folder / "doc");
    }
    replace(folder / "new");
    EXPECT_EQ(modeOf(folder / "new"), 0644u) << "a new file has the permissions the umask gives";
    EXPECT_THAT(folder.names(), ElementsAre("new"));
}

// A link stays a link and the file it names is replaced, in its own folder; every step of a
// chain of relative links is followed. Hard links cannot share the new content: said.
TEST_F(Replacement, WritesThroughLinksAndReportsHardLinks) {
    fs::create_directories(folder.path() / "real");
    writeBytes(folder / "real/doc", kOld);
    ASSERT_EQ(::chmod((folder / "real/doc").c_str(), 0600), 0);
    fs::create_symlink("real/doc", folder.path() / "step");
    fs::create_symlink("step", folder.path() / "link");
    EXPECT_EQ(replace(folder / "link"), "");
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "step"));
    EXPECT_EQ(readBytes(folder / "real/doc"), kNew);
    EXPECT_EQ(modeOf(folder / "real/doc"), 0600u);
    EXPECT_THAT(folder.names(), ElementsAre("link", "real", "step"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "real"), fs::directory_iterator()), 1)
        << "no temporary file is left beside the real document";

    fs::create_hard_link(folder / "real/doc", folder / "other-name");
    const std::string note = replace(folder / "link", kOld);
    EXPECT_THAT(note, HasSubstr(folder / "link"));
    EXPECT_THAT(note, HasSubstr("hard link"));
    EXPECT_EQ(readBytes(folder / "real/doc"), kOld);
    EXPECT_EQ(readBytes(folder / "other-name"), kNew) << "the other name keeps the previous version";

    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_THROW(replace(folder / "pipe"), std::runtime_error) << "a pipe is never replaced by a plain file";
    EXPECT_THROW(replace(folder.path().string()), std::runtime_error);
    fs::remove(folder / "pipe");

    fs::create_symlink("nowhere/doc", folder.path() / "dangling");
    EXPECT_THROW(replace(folder / "dangling"), std::runtime_error);
    fs::create_symlink("loop", folder.path() / "loop");
    EXPECT_THROW(replace(folder / "loop"), std::runtime_error);
}

TEST_F(Replacement, NamesOfTheLongestLengthCanBeWritten) {
    for (const size_t length : {248u, 255u}) {
        const std::string name(length, 'n');
        replace(folder / name);
        EXPECT_EQ(readBytes(folder / name), kNew);
        fs::remove(folder / name);
    }
}

// Only leftovers of killed saves go: our pattern, a plain file of ours, older than a minute
// and locked by no save in progress.
TEST_F(Replacement, RemovesOnlyStaleTemporariesOfItsOwn) {
    const std::vector<std::string> kept{".tabulon-abc12.tmp", ".tabulon-abc123.tmp.bak", "x.tabulon-abc123.tmp",
                                        ".tabulon-abc-23.tmp", ".tabulon-fresh1.tmp", ".tabulon-inuse1.tmp",
                                        "TBRT4427.tmp"};
    for (const std::string& name : kept) writeBytes(folder / name, kOld);
    writeBytes(folder / ".tabulon-stale1.tmp", kOld);
    writeBytes(folder / "target", kOld);
    fs::create_symlink("target", folder.path() / ".tabulon-link01.tmp");
    for (const std::string& name : kept)
        if (name != ".tabulon-fresh1.tmp") makeOld(folder / name);
    makeOld(folder / ".tabulon-stale1.tmp");
    const int inUse = ::open((folder / ".tabulon-inuse1.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(inUse, LOCK_EX), 0);

    replace(folder / "doc");
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {".tabulon-link01.tmp", "doc", "target"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.names(), expected);
    EXPECT_EQ(readBytes(folder / "target"), kOld);
    ::close(inUse);
}

class ExportOutput : public Replacement {};

// The document itself, under any name, is refused before anything is written.
TEST_F(ExportOutput, RefusesTheInputUnderAnyName) {
    writeBytes(folder / "song.tbn", kOld);
    fs::create_symlink("song.tbn", folder.path() / "link.wav");
    fs::create_hard_link(folder / "song.tbn", folder / "hard.wav");
    for (const char* name : {"song.tbn", "link.wav", "hard.wav"}) {
        SCOPED_TRACE(name);
        try {
            writeOutputFile(folder / name, kNew.data(), int64_t(kNew.size()), folder / "song.tbn");
            ADD_FAILURE() << "the document was overwritten";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("is the document"));
        }
        EXPECT_EQ(readBytes(folder / "song.tbn"), kOld);
    }
    writeOutputFile(folder / "out.wav", kNew.data(), int64_t(kNew.size()), folder / "song.tbn");
    EXPECT_EQ(readBytes(folder / "out.wav"), kNew);
}

// A pipe takes the bytes and stays a pipe; a link to a file is followed and kept.
TEST_F(ExportOutput, WritesToAPipeAndThroughALink) {
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto received = std::async(std::launch::async, [&] { return readBytes(fifo); });
    writeOutputFile(fifo, kNew.data(), int64_t(kNew.size()));
    EXPECT_EQ(received.get(), kNew);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    writeBytes(folder / "real.wav", kOld);
    fs::create_symlink("real.wav", folder.path() / "out.wav");
    writeOutputFile(folder / "out.wav", kNew.data(), int64_t(kNew.size()));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "out.wav"));
    EXPECT_EQ(readBytes(folder / "real.wav"), kNew);
    EXPECT_THAT(folder.names(), ElementsAre("out.wav", "pipe", "real.wav"));
}

}  // namespace
}  // namespace tabulon::testing
