/*
 * Exercises the file wrapper on real files in a temporary folder and expects Win32 error numbers
 * as results, with 0 for success. Each fixture test starts with a ten-byte file and an empty
 * folder. Contents and existence are mostly checked through the standard library, so a fault in
 * the wrapper cannot hide itself. A file object goes through open, work and close: work on a
 * closed object and a second open on an open one are both refused.
 */
#include "Tests/Platform/CTempFolder.h"

#include "Platform/CFile.h"
#include "Platform/CSystemError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace zyn {
namespace {

using EAccess = CFile::EAccess;
using ECreate = CFile::ECreate;
using EOrigin = CFile::EOrigin;

// Opens are shared unless a test asks for exclusive; options not named here keep their defaults.
CFile::SOpenOptions options(EAccess access, ECreate create, bool exclusive = false)
{
    CFile::SOpenOptions o;
    o.access = access;
    o.create = create;
    o.exclusive = exclusive;
    return o;
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and
    // holds no handle when the test opens the file. Earlier content is truncated.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string, not as an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CFileTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so changes to these files do not carry over
    // to the next one.
    void SetUp() override
    {
        writeText(tmp.root() / "file.bin", "0123456789");
        std::filesystem::create_directory(tmp.root() / "folder");
    }
    CTempFolder tmp;
};

TEST_F(CFileTest, OpenFailuresCarryWin32Numbers)
{
    struct Case
    {
        const char16_t* name;
        EAccess access;
        ECreate create;
        uint32_t error;
    };
    // The error tells which part of the path is at fault: a missing last name is file not found,
    // while a missing folder, or a plain file used as a folder, is path not found. Opening a
    // folder as a file is access denied.
    const Case cases[] = {
        {u"missing.bin", EAccess::Read, ECreate::OpenExisting, CSystemError::kFileNotFound},
        {u"missing/file.bin", EAccess::Read, ECreate::OpenExisting, CSystemError::kPathNotFound},
        {u"missing/file.bin", EAccess::Write, ECreate::CreateAlways, CSystemError::kPathNotFound},
        {u"file.bin/below.bin", EAccess::Write, ECreate::OpenAlways, CSystemError::kPathNotFound},
        {u"folder", EAccess::Read, ECreate::OpenExisting, CSystemError::kAccessDenied},
        {u"folder", EAccess::Write, ECreate::CreateAlways, CSystemError::kAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.name).string());
        CFile file;
        EXPECT_EQ(file.open(tmp.path(c.name).c_str(), options(c.access, c.create)), c.error);
        // A refused open must leave the object closed and not holding a half-opened handle.
        EXPECT_FALSE(file.isOpen());
    }
    // Root ignores permission bits, so access denied is shown on folders only.
}

TEST_F(CFileTest, RemoveDeletesFilesOnlyAndNamesWhatIsMissing)
{
    EXPECT_EQ(CFile::remove(tmp.path(u"missing.bin").c_str()), CSystemError::kFileNotFound);
    EXPECT_EQ(CFile::remove(tmp.path(u"missing/file.bin").c_str()), CSystemError::kPathNotFound);
    EXPECT_EQ(CFile::remove(tmp.path(u"folder").c_str()), CSystemError::kAccessDenied);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.root() / "folder"));
    EXPECT_EQ(CFile::remove(tmp.path(u"file.bin").c_str()), 0u);
    EXPECT_FALSE(std::filesystem::exists(tmp.root() / "file.bin"));
}

TEST_F(CFileTest, ExclusiveOpenConflictsAreSharingViolations)
{
    struct Case
    {
        bool firstExclusive;
        bool secondExclusive;
        uint32_t error;
    };
    // One exclusive side is enough to refuse the second open, whichever of the two it is; only two
    // shared opens get along.
    const Case cases[] = {
        {false, false, 0},
        {false, true, CSystemError::kSharingViolation},
        {true, false, CSystemError::kSharingViolation},
        {true, true, CSystemError::kSharingViolation},
    };
    std::u16string name = tmp.path(u"file.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.firstExclusive << c.secondExclusive);
        CFile first;
        CFile second;
        ASSERT_EQ(first.open(name.c_str(), options(EAccess::Read, ECreate::OpenExisting, c.firstExclusive)), 0u);
        // A refused rewrite must not truncate the file the first open holds.
        EXPECT_EQ(second.open(name.c_str(), options(EAccess::Write, ECreate::CreateAlways, c.secondExclusive)),
                  c.error);
        second.close();
        first.close();
        // A refused open leaves all 10 bytes, while an allowed CreateAlways cuts the file to 0.
        // Both objects are closed first, since an exclusive hold could block this read.
        EXPECT_EQ(readText(tmp.root() / "file.bin").size(), c.error ? 10u : 0u);
        // Restores the ten bytes that the shared case truncated, so each case starts alike.
        writeText(tmp.root() / "file.bin", "0123456789");
    }
    // Closing frees the file for an exclusive open.
    CFile again;
    EXPECT_EQ(again.open(name.c_str(), options(EAccess::Read, ECreate::OpenExisting, true)), 0u);
}

TEST_F(CFileTest, CreateAlwaysTruncatesAndOpenAlwaysKeepsContent)
{
    std::u16string name = tmp.path(u"file.bin");
    uint64_t size = 0;
    // Starts at a value no correct result gives, so the 0 expected below must have been written by
    // seek.
    uint64_t position = 99;
    {
        CFile file;
        ASSERT_EQ(file.open(name.c_str(), options(EAccess::Write, ECreate::OpenAlways)), 0u);
        EXPECT_EQ(file.getSize(size), 0u);
        EXPECT_EQ(size, 10u);
        // A seek by 0 from the current position only asks where it is: OpenAlways starts at the
        // beginning of the existing content, not at its end.
        EXPECT_EQ(file.seek(0, EOrigin::Current, &position), 0u);
        EXPECT_EQ(position, 0u);
    }
    {
        CFile file;
        ASSERT_EQ(file.open(name.c_str(), options(EAccess::Write, ECreate::CreateAlways)), 0u);
        EXPECT_EQ(file.getSize(size), 0u);
        EXPECT_EQ(size, 0u);
    }
    CFile created;
    EXPECT_EQ(created.open(tmp.path(u"new.bin").c_str(), options(EAccess::ReadWrite, ECreate::OpenAlways)), 0u);
    EXPECT_TRUE(std::filesystem::exists(tmp.root() / "new.bin"));
}

// Positions and sizes beyond 32 bits: a sparse file of just over 5 GiB.
TEST_F(CFileTest, ReadWriteSeekAndTruncateWith64BitPositions)
{
    // 5 * 2^30 + 3 is 5368709123, above the 32-bit limit of 4294967296. An offset cut to 32 bits
    // would become 1073741827 and fail the position checks.
    constexpr uint64_t kFar = (5ull << 30) + 3;
    CFile file;
    ASSERT_EQ(file.open(tmp.path(u"big.bin").c_str(), options(EAccess::ReadWrite, ECreate::CreateAlways)), 0u);
    uint32_t done = 0;
    EXPECT_EQ(file.write("head", 4, done), 0u);
    EXPECT_EQ(done, 4u);
    uint64_t position = 0;
    // Seeking past the end is allowed and does not lengthen the file by itself; the write that
    // follows does, up to kFar + 4 bytes.
    ASSERT_EQ(file.seek(int64_t(kFar), EOrigin::Begin, &position), 0u);
    EXPECT_EQ(position, kFar);
    EXPECT_EQ(file.write("tail", 4, done), 0u);
    uint64_t size = 0;
    EXPECT_EQ(file.getSize(size), 0u);
    EXPECT_EQ(size, kFar + 4);

    char buffer[8] = {};
    // The write left the position at kFar + 4, so going back 4 lands on the start of "tail".
    ASSERT_EQ(file.seek(-4, EOrigin::Current, &position), 0u);
    EXPECT_EQ(position, kFar);
    EXPECT_EQ(file.read(buffer, 4, done), 0u);
    EXPECT_EQ(std::string(buffer, done), "tail");
    // The distance is the whole file size, so counting back from the end must arrive exactly at 0.
    ASSERT_EQ(file.seek(-int64_t(kFar + 4), EOrigin::End, &position), 0u);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(file.read(buffer, 4, done), 0u);
    EXPECT_EQ(std::string(buffer, done), "head");

    // Before the start is refused and the position stays.
    EXPECT_EQ(file.seek(-5, EOrigin::Current), CSystemError::kNegativeSeek);
    EXPECT_EQ(file.seek(0, EOrigin::Current, &position), 0u);
    // Reading "head" had left the position at 4, so the step of -5 would have ended at -1.
    EXPECT_EQ(position, 4u);

    // The end moves to the position, down and up again.
    ASSERT_EQ(file.seek(2, EOrigin::Begin), 0u);
    EXPECT_EQ(file.setEnd(), 0u);
    EXPECT_EQ(file.getSize(size), 0u);
    EXPECT_EQ(size, 2u);
    ASSERT_EQ(file.seek(int64_t(kFar), EOrigin::Begin), 0u);
    EXPECT_EQ(file.setEnd(), 0u);
    EXPECT_EQ(file.getSize(size), 0u);
    EXPECT_EQ(size, kFar);
    EXPECT_EQ(file.flush(), 0u);
}

TEST_F(CFileTest, ReadStopsShortAtTheEnd)
{
    CFile file;
    ASSERT_EQ(file.open(tmp.path(u"file.bin").c_str(), options(EAccess::Read, ECreate::OpenExisting)), 0u);
    char buffer[10] = {};
    // Preset to a wrong count, so each read has to store its own.
    uint32_t done = 99;
    ASSERT_EQ(file.seek(-4, EOrigin::End), 0u);
    // Ten bytes are asked for from position 6 of a ten-byte file: the read succeeds with the 4
    // that are left. The end of the file shows as a count of 0, never as an error code.
    EXPECT_EQ(file.read(buffer, 10, done), 0u);
    EXPECT_EQ(std::string(buffer, done), "6789");
    EXPECT_EQ(file.read(buffer, 10, done), 0u);
    EXPECT_EQ(done, 0u);
    // Beyond the end is a valid position with nothing to read.
    ASSERT_EQ(file.seek(100, EOrigin::Current), 0u);
    EXPECT_EQ(file.read(buffer, 10, done), 0u);
    EXPECT_EQ(done, 0u);
}

TEST_F(CFileTest, ClosedFileRefusesWorkAndClosesOnce)
{
    CFile file;
    char buffer[4];
    uint32_t done = 7;
    uint64_t size = 0;
    EXPECT_EQ(file.read(buffer, 4, done), CSystemError::kInvalidHandle);
    // The count is cleared even when the read is refused, so a caller that looks only at the count
    // does not take the old 7 for data.
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(file.write(buffer, 4, done), CSystemError::kInvalidHandle);
    EXPECT_EQ(file.seek(0, EOrigin::Begin), CSystemError::kInvalidHandle);
    EXPECT_EQ(file.getSize(size), CSystemError::kInvalidHandle);
    EXPECT_EQ(file.setEnd(), CSystemError::kInvalidHandle);
    // Closing an object that was never opened counts as success, as does a second close further
    // down.
    EXPECT_EQ(file.close(), 0u);

    std::u16string name = tmp.path(u"file.bin");
    ASSERT_EQ(file.open(name.c_str(), options(EAccess::Read, ECreate::OpenExisting)), 0u);
    // The second open is refused without dropping the first one, so the handle already held is not
    // lost.
    EXPECT_EQ(file.open(name.c_str(), options(EAccess::Read, ECreate::OpenExisting)), CSystemError::kInvalidHandle);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.close(), 0u);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.close(), 0u);
}

// The write-to-a-temporary-then-rename rule rests on replace being all or
// nothing: either the new file stands under the old name, or both stay.
TEST_F(CFileTest, ReplaceSwapsInTheNewFileOrLeavesBothAsTheyWere)
{
    writeText(tmp.root() / "item", "old");
    writeText(tmp.root() / "item.tmp", "new");
    struct Case
    {
        const char16_t* from;
        const char16_t* to;
        uint32_t error;
    };
    const Case failures[] = {
        {u"missing.tmp", u"item", CSystemError::kFileNotFound},
        {u"missing/item.tmp", u"item", CSystemError::kPathNotFound},
        {u"item.tmp", u"missing/item", CSystemError::kPathNotFound},
        {u"item.tmp", u"folder", CSystemError::kAccessDenied},
    };
    // The contents are read again after each failure, since one failed replace that damaged a file
    // would also spoil the cases after it.
    for (const Case& c : failures) {
        SCOPED_TRACE(std::filesystem::path(c.to).string());
        EXPECT_EQ(CFile::replace(tmp.path(c.from).c_str(), tmp.path(c.to).c_str()), c.error);
        EXPECT_EQ(readText(tmp.root() / "item"), "old");
        EXPECT_EQ(readText(tmp.root() / "item.tmp"), "new");
    }
    // The target already exists and is overwritten in one call, with no separate remove that could
    // leave the name empty in between.
    EXPECT_EQ(CFile::replace(tmp.path(u"item.tmp").c_str(), tmp.path(u"item").c_str()), 0u);
    EXPECT_EQ(readText(tmp.root() / "item"), "new");
    EXPECT_FALSE(std::filesystem::exists(tmp.root() / "item.tmp"));
}

// Names reach the system as the same characters, astral ones included.
TEST_F(CFileTest, NonAsciiNamesKeepTheirCharacters)
{
    // The names cover Latin letters with marks, Chinese characters, and U+1F3B5, which takes two
    // UTF-16 units and would break in a conversion that goes unit by unit.
    const char16_t* names[] = {u"Gr\u00f6\u00dfe.bin", u"\u97f3\u91cf.bin", u"\U0001F3B5 tune.bin"};
    for (const char16_t* name : names) {
        CFile file;
        ASSERT_EQ(file.open(tmp.path(name).c_str(), options(EAccess::Write, ECreate::CreateAlways)), 0u);
        file.close();
        EXPECT_TRUE(std::filesystem::exists(tmp.root() / std::filesystem::path(std::u16string(name))));
    }
}

TEST(CFileDeviceTest, WriteToAFullDeviceIsDiskFull)
{
    CFile file;
    // On Linux this device accepts an open but fails each write for lack of space, which tests a
    // full disk without filling one. Where it cannot be opened, the test is skipped.
    if (file.open(u"/dev/full", options(EAccess::Write, ECreate::OpenExisting)) != 0)
        GTEST_SKIP() << "no /dev/full on this system";
    char block[4096] = {};
    uint32_t done = 0;
    EXPECT_EQ(file.write(block, sizeof block, done), CSystemError::kDiskFull);
    // A failed write must not claim the whole block; the exact count is left open.
    EXPECT_LT(done, sizeof block);
}

} // namespace
} // namespace zyn
