// Point-list files: the grammar of their lines as a table, and the surface's
// loading and saving through its own file dialogs (answered by the headless
// script) against the instance's parameters: round trips, crafted and
// unreadable files, failed saves, the point limit and the undo steps.

#include "UI/Controls/CControlSurfacePointList.h"
#include "Core/CRecordFile.h"
#include "Platform/Posix/CHeadlessFileDialogs.h"
#include "Tests/Platform/CCommaLocale.h"
#include "UI/CFileDialog.h"

#include "Tests/UISurface/CSurfaceFixture.h"
#include "Tests/Platform/CTestTempRoot.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace zyn::test {
namespace {

using Listed = std::vector<std::pair<double, std::string>>;

// The list a text gives, line by line (each line ended as the file's lines
// are), sorted.
Listed listOf(const std::string& text, int32_t limit = 999, bool* isCut = nullptr)
{
    CControlSurfacePointList list(limit);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        list.addLine(CString(line.c_str()));
    list.sort();
    Listed out;
    for (int32_t i = 0; i < list.count(); ++i)
        out.emplace_back(list.point(i).x, narrowText(list.point(i).y));
    if (isCut)
        *isCut = list.isCut();
    return out;
}

TEST(CControlSurfacePointListGrammar, LinesGivePointsOrAreSkipped)
{
    const Listed ends = {{20.0, "0.0"}, {20000.0, "0.0"}};
    const struct
    {
        const char* what;
        const char* text;
        Listed expected;
    } cases[] = {
        {"comments, blanks and a header add nothing", "# saved\n\n   \nx,y\n", ends},
        {"a line at an end gives it its y, x stays", "20.005,3\n", {{20.0, "3"}, {20000.0, "0.0"}}},
        {"x outside the range is skipped", "19.99,1\n20000.01,1\n", ends},
        {"a nearer x than 0.01 overrides", "100,1\n100.009,2\n", {{20.0, "0.0"}, {100.0, "2"}, {20000.0, "0.0"}}},
        {"0.015 apart are two points",
         "100,1\n100.015,2\n",
         {{20.0, "0.0"}, {100.0, "1"}, {100.015, "2"}, {20000.0, "0.0"}}},
        {"a blank before the comma skips", "100 ,1\n", ends},
        {"blanks around the line go, after the comma stay",
         "  100, 1\t\n",
         {{20.0, "0.0"}, {100.0, " 1"}, {20000.0, "0.0"}}},
        {"a third field is ignored", "100,1,5\n", {{20.0, "0.0"}, {100.0, "1"}, {20000.0, "0.0"}}},
        {"a trailing comma gives an empty y", "100,\n", {{20.0, "0.0"}, {100.0, ""}, {20000.0, "0.0"}}},
        {"one field, or an empty x, skips", "100\n,5\n", ends},
        {"exponents, signs and second points skip", "1e3,1\n+100,1\n1.0.0,1\n--100,1\n-100,1\n", ends},
        {"a comment after y is cut off", "100,2 # boost\n", {{20.0, "0.0"}, {100.0, "2"}, {20000.0, "0.0"}}},
        {"lines in any order load sorted",
         "5000,1\n100,2\n",
         {{20.0, "0.0"}, {100.0, "2"}, {5000.0, "1"}, {20000.0, "0.0"}}},
        {"a fraction reads as written", "440.25,1\n", {{20.0, "0.0"}, {440.25, "1"}, {20000.0, "0.0"}}},
        {"parts longer than an integer holds are refused",
         "0000000000000000000100,1\n100.0000000000000000001,1\n99999999999999999999999,1\n", ends},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Listed got = listOf(c.text);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-9) << i;
            EXPECT_EQ(got[i].second, c.expected[i].second) << i;
        }
    }
}

TEST(CControlSurfacePointListGrammar, TheLimitCapsNewPointsButNotOverrides)
{
    bool isCut = false;
    const Listed got = listOf("100,1\n200,2\n300,3\n200.001,9\n", 4, &isCut);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], (std::pair<double, std::string>{100.0, "1"}));
    EXPECT_EQ(got[2], (std::pair<double, std::string>{200.0, "9"}));
    EXPECT_TRUE(isCut) << "300 Hz was dropped";
    // Exactly as many points as the limit, overrides of points held and of
    // the ends: nothing is dropped.
    const Listed full = listOf("100,1\n200,2\n100.005,3\n20,4\n20000,5\n", 4, &isCut);
    EXPECT_EQ(full.size(), 4u);
    EXPECT_FALSE(isCut);
    // A limit below two still keeps the ends.
    EXPECT_EQ(listOf("100,1\n", 0, &isCut).size(), 2u);
    EXPECT_TRUE(isCut);
}

class CControlSurfacePointListTest : public CSurfaceFixture
{
protected:
    void SetUp() override
    {
        CSurfaceFixture::SetUp();
        ASSERT_EQ(takeMessage(CFileDialog::instance().init(CString("Zynthar Brisal BSQ vst "))), "");
        CHeadlessFileDialogs::reset();
        std::random_device random;
        folder = test::tempRoot() / ("zyn-point-list-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        xy = surface("xy");
        ASSERT_NE(xy, nullptr);
    }
    void TearDown() override
    {
        CHeadlessFileDialogs::reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        CSurfaceFixture::TearDown();
    }

    std::filesystem::path file(const std::string& name) const { return folder / name; }
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The user picks the path in the dialog the command opens.
    void run(CControlSurface* view, const char* command, const std::filesystem::path& chosen)
    {
        CHeadlessFileDialogs::choose({chosen.generic_u16string()});
        ASSERT_EQ(takeMessage(view->runEvent(CString(command))), "");
        CMessageQueue::pump();
        CMessageQueue::pump();
        EXPECT_EQ(CHeadlessFileDialogs::waitingAnswers(), 0);
    }
    // (Hz, dB) of each point of a group of an xy parameter, as the audio
    // side holds them.
    std::vector<std::pair<double, double>> plainPoints(const char* name, int32_t group) const
    {
        const std::vector<double> values = audioValues(name, group);
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i + 1 < values.size(); i += 2)
            out.emplace_back(values[i], values[i + 1]);
        return out;
    }
    std::string lastError() const
    {
        return narrowText(root->findObject(CString("ui.csv-errors"))->getAttrString("last"));
    }

    std::filesystem::path folder;
    CControlSurface* xy = nullptr;
};

// Gain values are held linear; the files and these tests speak decibels.
double dbOf(double gain)
{
    return 20.0 * std::log10(gain);
}

TEST_F(CControlSurfacePointListTest, SavedAndCraftedFilesLoadAsOneStepThroughTheSurfacesDialogs)
{
    run(xy, "csv-save", file("saved.csv"));
    ASSERT_EQ(CHeadlessFileDialogs::asked().size(), 1u);
    const CSysFileDialog::Request saveAsked = CHeadlessFileDialogs::asked()[0];
    EXPECT_EQ(saveAsked.mode, CSysFileDialog::Mode::kSave);
    ASSERT_EQ(saveAsked.filters.size(), 1u);
    EXPECT_EQ(saveAsked.filters[0].label, u"Comma-separated values file (*.csv)");
    EXPECT_EQ(readFile("saved.csv"), "20.00,0.00\r\n1000.00,0.00\r\n20000.00,0.00\r\n");

    // A comment, points out of order, and a last line that no line feed
    // ends, which does not count.
    writeFile("crafted.csv", "# x,y\r\n5000,-6\r\n100,3\r\n440,1");
    const size_t historyBefore = history().size();
    run(xy, "csv-load", file("crafted.csv"));
    EXPECT_EQ(CHeadlessFileDialogs::asked().back().mode, CSysFileDialog::Mode::kOpen);
    const auto loaded = plainPoints("test-params.points", 0);
    const std::vector<std::pair<double, double>> expected = {{20.0, 0.0}, {100.0, 3.0}, {5000.0, -6.0}, {20000.0, 0.0}};
    ASSERT_EQ(loaded.size(), expected.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_NEAR(loaded[i].first, expected[i].first, 1e-6) << i;
        EXPECT_NEAR(dbOf(loaded[i].second), expected[i].second, 1e-6) << i;
    }
    EXPECT_EQ(history().size(), historyBefore + 1);
    EXPECT_EQ(lastError(), "");

    // What was saved loads back as it was.
    run(xy, "csv-save", file("again.csv"));
    EXPECT_EQ(readFile("again.csv"), "20.00,0.00\r\n100.00,3.00\r\n5000.00,-6.00\r\n20000.00,0.00\r\n");
    run(xy, "csv-load", file("saved.csv"));
    EXPECT_EQ(plainPoints("test-params.points", 0).size(), 3u);
    run(xy, "csv-load", file("again.csv"));
    EXPECT_EQ(plainPoints("test-params.points", 0), loaded);
}

// A host may run in a locale whose decimal mark is a comma: the file's
// numbers keep their points, so each line keeps its one comma, and reading
// the file back gives the points the "C" locale gives.
TEST_F(CControlSurfacePointListTest, FilesAreTheSameInACommaLocale)
{
    writeFile("crafted.csv", "100.5,3.25\r\n440,-1.5\r\n5000.25,-6.75\r\n");
    run(xy, "csv-load", file("crafted.csv"));
    const auto loaded = plainPoints("test-params.points", 0);
    ASSERT_EQ(loaded.size(), 5u);
    run(xy, "csv-save", file("plain.csv"));
    ASSERT_EQ(readFile("plain.csv"), "20.00,0.00\r\n100.50,3.25\r\n440.00,-1.50\r\n5000.25,-6.75\r\n20000.00,0.00\r\n");

    test::CCommaLocale comma;
    ZYN_NEED_COMMA_LOCALE(comma);
    SCOPED_TRACE(comma.name());
    writeFile("other.csv", "1000,1\r\n");
    for (const char* name : {"crafted.csv", "plain.csv"}) {
        SCOPED_TRACE(name);
        run(xy, "csv-load", file("other.csv"));
        ASSERT_EQ(plainPoints("test-params.points", 0).size(), 3u);
        run(xy, "csv-load", file(name));
        EXPECT_EQ(plainPoints("test-params.points", 0), loaded);
        run(xy, "csv-save", file("comma.csv"));
        EXPECT_EQ(readFile("comma.csv"), readFile("plain.csv"));
    }
}

TEST_F(CControlSurfacePointListTest, LoadingEndsFreeformDrawingInAStepOfItsOwnFirst)
{
    ASSERT_EQ(takeMessage(xy->setFreeformDrawing(0, true)), "");
    writeFile("in.csv", "1000,6\r\n");
    const size_t historyBefore = history().size();
    run(xy, "csv-load", file("in.csv"));
    const std::vector<std::string> titles = history();
    ASSERT_EQ(titles.size(), historyBefore + 2);
    EXPECT_EQ(titles[historyBefore].rfind("Freeform drawing mode toggle", 0), 0u) << titles[historyBefore];
    EXPECT_FALSE(xy->layerAt(0)->isFreeformDrawing);
    EXPECT_EQ(plainPoints("test-params.points", 0).size(), 3u);
}

TEST_F(CControlSurfacePointListTest, AFileThatCannotBeReadAppliesNothing)
{
    std::filesystem::create_directories(file("folder.csv"));
    const auto before = plainPoints("test-params.points", 0);
    const size_t historyBefore = history().size();
    // A file that is not there, and one whose reading fails.
    for (const char* name : {"missing.csv", "folder.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(takeMessage(root->findObject(CString("ui.csv-errors"))->storeAttr(CString("last"), CString(), true)),
                  "");
        run(xy, "csv-load", file(name));
        EXPECT_EQ(lastError(), "load");
        EXPECT_EQ(plainPoints("test-params.points", 0), before);
        EXPECT_EQ(history().size(), historyBefore);
    }
}

TEST_F(CControlSurfacePointListTest, AFailedSaveLeavesTheOldFileWhole)
{
    writeFile("keep.csv", "100,1\r\n");
    // The temporary file's place is taken: the write fails before the old
    // file is touched.
    const CString kept(file("keep.csv").generic_string().c_str());
    std::filesystem::create_directories(narrowText(CRecordFile::temporaryFileName(kept)));
    run(xy, "csv-save", file("keep.csv"));
    EXPECT_EQ(lastError(), "save");
    EXPECT_EQ(readFile("keep.csv"), "100,1\r\n");

    ASSERT_EQ(takeMessage(root->findObject(CString("ui.csv-errors"))->storeAttr(CString("last"), CString(), true)), "");
    run(xy, "csv-save", folder / "no-such-folder" / "new.csv");
    EXPECT_EQ(lastError(), "save");
}

TEST_F(CControlSurfacePointListTest, OnlyTheSurfacesOwnDialogReadsOrWritesAFile)
{
    writeFile("in.csv", "1000,6\r\n");
    const auto before = plainPoints("test-params.points", 0);
    CAttrMap attrs;
    attrs.findOrInsertCStr("path")->value.setFromText(CString((folder.generic_string() + "/").c_str()));
    attrs.findOrInsertCStr("filename")->value.setFromText(CString("in.csv"));
    ASSERT_EQ(takeMessage(xy->runEvent(CString("perform-csv-load"), attrs)), "");
    EXPECT_EQ(plainPoints("test-params.points", 0), before);
    attrs.findOrInsertCStr("filename")->value.setFromText(CString("out.csv"));
    ASSERT_EQ(takeMessage(xy->runEvent(CString("perform-csv-save"), attrs)), "");
    EXPECT_FALSE(std::filesystem::exists(file("out.csv")));

    // A cancelled dialog runs nothing; its request number is no pass for a
    // later command either.
    CHeadlessFileDialogs::cancel();
    ASSERT_EQ(takeMessage(xy->runEvent(CString("csv-load"))), "");
    CMessageQueue::pump();
    attrs.findOrInsertCStr("filename")->value.setFromText(CString("in.csv"));
    for (int32_t request = 0; request < 4; ++request) {
        attrs.setInt("csv-request", request);
        ASSERT_EQ(takeMessage(xy->runEvent(CString("perform-csv-load"), attrs)), "");
    }
    EXPECT_EQ(plainPoints("test-params.points", 0), before);
}

TEST_F(CControlSurfacePointListTest, TheLayersLimitRefusesALongerFileAndTheCountIsInTheSameStep)
{
    CControlSurface* counted = surface("xy-count");
    ASSERT_NE(counted, nullptr);
    const auto linesUpTo = [](int32_t lastHz) {
        std::string text;
        for (int32_t hz = 100; hz <= lastHz; hz += 100)
            text += std::to_string(hz) + ",1\r\n";
        return text;
    };
    const auto before = plainPoints("test-params.narrow-points", 1);
    const int32_t position = client->undoHistoryPos();
    // The count holds at most 8: the two ends and seven lines are one point
    // too many. The user is told, and nothing of the file is taken.
    writeFile("many.csv", linesUpTo(700));
    run(counted, "csv-load", file("many.csv"));
    EXPECT_EQ(lastError(), "load");
    EXPECT_EQ(plainPoints("test-params.narrow-points", 1), before);
    EXPECT_EQ(client->undoHistoryPos(), position);

    ASSERT_EQ(takeMessage(root->findObject(CString("ui.csv-errors"))->storeAttr(CString("last"), CString(), true)), "");
    writeFile("many.csv", linesUpTo(600));
    run(counted, "csv-load", file("many.csv"));
    EXPECT_EQ(lastError(), "");
    const auto loaded = plainPoints("test-params.narrow-points", 1);
    ASSERT_EQ(loaded.size(), 8u);
    EXPECT_EQ(audioValues("test-params.list-count", 1), std::vector<double>{8.0});
    // 20 Hz and 20 kHz lie beyond this parameter's range: the ends sit at its
    // limits.
    EXPECT_NEAR(loaded.front().first, 50.0, 1e-6);
    EXPECT_NEAR(loaded.back().first, 10000.0, 1e-6);
    EXPECT_NEAR(loaded[6].first, 600.0, 1e-6);
    ASSERT_EQ(client->undoHistoryPos(), position + 1);

    client->setUndoHistoryPos(position);
    CMessageQueue::pump();
    EXPECT_EQ(audioValues("test-params.list-count", 1), std::vector<double>{3.0});
    EXPECT_EQ(plainPoints("test-params.narrow-points", 1), before);
}

} // namespace
} // namespace zyn::test
