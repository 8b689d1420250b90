/*
 * Exercises pc::FileSystem, pc::RecordFile and pc::TextFile on real files: name lookup, wildcard
 * search, reading by record and by line, marker files, deletion, and the I/O codes that failures
 * give. The fixture fills a directory before each test, and the test then builds its own
 * FileSystem over it. Disk faults come from a FailingFiles object handed to the FileSystem; the
 * test keeps a shared pointer to it, so faults can be added after construction.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/Files.hpp"
#include "pc/ProgramExit.hpp"
#include "support/FailingFiles.hpp"
#include "support/StationDir.hpp"

namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "SUB.LOC");
        // 156 bytes are exactly two records of 78, numbered 0 and 1, so reading record 2 is the
        // first read past the end.
        write("radat.sat", std::string(156, 'x'));
        // The escape \x1A ends at the t because t is no hex digit; a word starting with a to f
        // here would be swallowed into it.
        write("ISS.LOC", "a\r\nb\r\n\x1Atrailing");
        write("AO-7.loc", "");
    }
    void write(const std::string& name, const std::string& bytes) { dir.write(name, bytes); }
    testsupport::StationDir dir;
};

TEST_F(FileSystemTest, NamesMatchCaseBlindAndStayInsideTheDirectory) {
    pc::FileSystem files(dir);
    EXPECT_TRUE(files.exists("RADAT.SAT"));
    EXPECT_EQ(files.resolve("RADAT.SAT")->filename(), "radat.sat");
    for (const char* bad : {"../etc/passwd", "a/b", "..", "", "C:X"})
        EXPECT_FALSE(files.resolve(bad)) << bad;
}

TEST_F(FileSystemTest, RecordFilesReportRunTimeCodes) {
    pc::FileSystem files(dir);
    pc::RecordFile f;
    EXPECT_EQ(f.open(files, "MISSING.DTA", 78), pc::io::fileNotFound);
    ASSERT_EQ(f.open(files, "RADAT.SAT", 78), pc::io::ok);
    EXPECT_EQ(f.recordCount(), 2u);
    std::array<std::uint8_t, 78> rec{};
    EXPECT_EQ(f.read(1, rec), pc::io::ok);
    EXPECT_EQ(f.read(2, rec), pc::io::readPastEnd);
    // The name matches the directory made in SetUp, so the code is accessDenied and not
    // fileNotFound.
    EXPECT_EQ(f.open(files, "SUB.LOC", 1), pc::io::accessDenied);
}

TEST_F(FileSystemTest, WildcardSearchFlagsDirectories) {
    pc::FileSystem files(dir);
    auto found = files.find("*.LOC");
    ASSERT_EQ(found.size(), 3u);
    // The checks by index need the result in name order, which a plain directory listing does not
    // promise. The pattern also has to match the lower-case .loc.
    EXPECT_EQ(found[0].name, "AO-7.loc");
    EXPECT_EQ(found[1].name, "ISS.LOC");
    EXPECT_TRUE(found[2].directory);
    EXPECT_EQ(files.find("?SS.*").size(), 1u);
}

TEST_F(FileSystemTest, TextLinesEndAtTheDosEndOfFileMark) {
    pc::FileSystem files(dir);
    pc::TextFile t;
    ASSERT_EQ(t.open(files, "iss.loc"), pc::io::ok);
    std::string line;
    ASSERT_TRUE(t.readLine(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(t.readLine(line));
    EXPECT_EQ(line, "b");
    // The end is reported although the bytes after the mark are still in the file.
    EXPECT_TRUE(t.eof());
}

// CR LF, LF alone and CR alone all end a line; a line end at the very end
// starts no further line.
TEST_F(FileSystemTest, TextLinesEndAtCrLfLfOrALoneCr) {
    // In the tail, the first CR ends "cr-then-empty", the CR LF after it ends an empty line, and
    // the final CR ends "last", which makes six lines.
    write("ENDS.TXT", "crlf\r\nlf\ncr\rcr-then-empty\r\r\nlast\r");
    pc::FileSystem files(dir);
    pc::TextFile t;
    ASSERT_EQ(t.open(files, "ENDS.TXT"), pc::io::ok);
    std::vector<std::string> lines;
    for (std::string line; t.readLine(line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"crlf", "lf", "cr", "cr-then-empty", "", "last"}));
}

TEST_F(FileSystemTest, EmptyMarkerFileAndDelete) {
    pc::FileSystem files(dir);
    EXPECT_EQ(files.rewriteEmpty("AO-7.NXT"), pc::io::ok);
    EXPECT_EQ(fs::file_size(dir / "AO-7.NXT"), 0u);
    EXPECT_EQ(files.remove("ao-7.nxt"), pc::io::ok);
    EXPECT_EQ(files.remove("ao-7.nxt"), pc::io::fileNotFound);
    // A name that leaves the directory gives pathNotFound, unlike the fileNotFound of a valid name
    // with no file.
    EXPECT_EQ(files.rewriteEmpty("../x.NXT"), pc::io::pathNotFound);
}

TEST_F(FileSystemTest, FailingDiskReadsUpToItsFaultOnly) {
    auto disk = std::make_shared<testsupport::FailingFiles>();
    disk->failReadsFrom("RADAT.SAT", 100, 5);
    pc::FileSystem files(dir, disk);
    pc::RecordFile f;
    ASSERT_EQ(f.open(files, "radat.sat", 78), pc::io::ok);
    std::array<std::uint8_t, 78> rec{};
    EXPECT_EQ(f.read(0, rec), pc::io::ok);
    EXPECT_EQ(rec[0], 'x');
    // Record 0 is bytes 0 to 77 and reads well; record 1 is bytes 78 to 155, so it meets the fault
    // and returns the code 5 set above.
    EXPECT_EQ(f.read(1, rec), 5);  // record 1 spans byte 100
    EXPECT_EQ(f.recordCount(), 2u);

    // Bytes 0 to 2 hold "a", CR and LF, so the first line is whole and the fault strikes at the
    // "b". As readLine returns false here, error() is what tells the fault from a normal end.
    disk->failReadsFrom("ISS.LOC", 3, pc::io::readPastEnd);
    pc::TextFile t;
    ASSERT_EQ(t.open(files, "ISS.LOC"), pc::io::ok);
    std::string line;
    ASSERT_TRUE(t.readLine(line));
    EXPECT_EQ(line, "a");
    EXPECT_FALSE(t.readLine(line));
    EXPECT_EQ(t.error(), pc::io::readPastEnd);
}

TEST_F(FileSystemTest, FailingDiskFullAndDeleteRefused) {
    auto disk = std::make_shared<testsupport::FailingFiles>();
    pc::FileSystem files(dir, disk);
    // The refusal, the removal and the file on disk each spell the name in a different case, yet
    // must mean the same file.
    disk->refuseDelete("ao-7.LOC");
    EXPECT_EQ(files.remove("AO-7.LOC"), pc::io::accessDenied);
    EXPECT_TRUE(fs::exists(dir / "AO-7.loc"));
    disk->fillDisk();
    EXPECT_EQ(files.rewriteEmpty("ISS.NXT"), pc::io::diskWriteError);
    // A marker that could not be written must not be left behind, not even as an empty file.
    EXPECT_FALSE(fs::exists(dir / "ISS.NXT"));
}

// Not plain files: a FIFO would block the open for ever, a device never end.
TEST_F(FileSystemTest, OnlyRegularFilesAreOpenedForReading) {
    ASSERT_EQ(::mkfifo((dir / "TRCFG.DTA").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "KARPISTE.DTA");
    fs::create_symlink("radat.sat", dir / "LINKED.SAT");
    pc::FileSystem files(dir);
    pc::RecordFile f;
    EXPECT_EQ(f.open(files, "TRCFG.DTA", 39), pc::io::accessDenied);
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.open(files, "KARPISTE.DTA", 8), pc::io::accessDenied);
    pc::TextFile t;
    EXPECT_EQ(t.open(files, "TRCFG.DTA"), pc::io::accessDenied);
    EXPECT_FALSE(files.exists("TRCFG.DTA"));
    // A link to a plain file is read as that file.
    ASSERT_EQ(f.open(files, "LINKED.SAT", 78), pc::io::ok);
    EXPECT_EQ(f.recordCount(), 2u);
}

TEST_F(FileSystemTest, MarkerFileIsNeverWrittenThroughALink) {
    write("KEEP.DTA", "precious");
    fs::create_symlink(dir / "KEEP.DTA", dir / "ISS.NXT");
    ASSERT_EQ(::mkfifo((dir / "AO-7.NXT").c_str(), 0600), 0);
    pc::FileSystem files(dir);
    EXPECT_NE(files.rewriteEmpty("ISS.NXT"), pc::io::ok);
    // Opening a FIFO for writing waits for a reader, so the refusal must come without such an
    // open. Only failure is required here, not a particular code.
    EXPECT_NE(files.rewriteEmpty("AO-7.NXT"), pc::io::ok);
    std::ifstream in(dir / "KEEP.DTA");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    // The deletion before it takes the link itself away; then the marker is made.
    EXPECT_EQ(files.remove("ISS.NXT"), pc::io::ok);
    EXPECT_TRUE(fs::exists(dir / "KEEP.DTA"));
    EXPECT_EQ(files.rewriteEmpty("ISS.NXT"), pc::io::ok);
    // symlink_status looks at the entry itself; a plain status call would follow a link to
    // KEEP.DTA and pass wrongly.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "ISS.NXT")));
    EXPECT_EQ(fs::file_size(dir / "KEEP.DTA"), 8u);
}

TEST(IoStop, EndsWithTheCodeAndNamesTheFile) {
    try {
        pc::ioStop("TRCFG.DTA", 100);
        // Reached only if ioStop returns, since it has to leave by throwing ProgramExit.
        FAIL();
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 100);
        EXPECT_EQ(e.reason, "TRCFG.DTA: I/O error 100 (read past the end of the file)");
    }
}

}  // namespace
