/*
 * Drives layout passes over a small tree of areas and checks which owners are told, which
 * rectangles result and what stays queued. Areas wait on lists in a graph shared through the root;
 * updateLayout works these off, asking owners to measure content and telling them about new
 * rectangles. The scripted owners answer from inside those calls, so a test can change areas,
 * queue more work or return an error while the pass is running. Most tests run one pass first to
 * settle the tree, then queue a change and compare the second pass with it.
 */
#include "Core/CError.h"
#include "UI/CValueGraph.h"
#include "UI/CViewArea.h"
#include "UI/CViewAreaUpdateHandler.h"

#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace zyn {
namespace {

// An owner whose answers the test scripts; counts what the pass tells it.
class CScriptedAreaOwner : public CViewAreaUpdateHandler
{
public:
    CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override
    {
        // Counted before the script runs, so a call that ends in an error is counted too.
        ++updates;
        lastTotal = total;
        (void)clip;
        return onUpdate ? onUpdate() : nullptr;
    }
    CError* updateCompactSize() override
    {
        ++measures;
        return onMeasure ? onMeasure() : nullptr;
    }

    // An empty function means the owner accepts the call and reports no error.
    std::function<CError*()> onUpdate;
    std::function<CError*()> onMeasure;
    int updates = 0;
    int measures = 0;
    CViewRect lastTotal;
};

// A root of 200 x 100 holding three top children of 10 pixels height.
class CViewLayoutPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<CViewArea>(&rootOwner, nullptr, false);
        rootOwner.setHandlerName("win");
        root->setFixedWidth(200);
        root->setFixedHeight(100);
        for (int i = 0; i < 3; ++i) {
            children[i] = new CViewArea(&owners[i], root.get(), false);
            children[i]->setPlacement(CViewArea::kTop);
            children[i]->setFixedWidth(50);
            children[i]->setFixedHeight(10);
        }
    }
    void TearDown() override
    {
        // The children go while the root still exists, since the fixture's members are destroyed
        // only after TearDown.
        for (CViewArea* child : children)
            delete child;
    }

    // The owners are declared before the root, so they outlive it when members are destroyed in
    // reverse order.
    CScriptedAreaOwner rootOwner;
    CScriptedAreaOwner owners[3];
    std::unique_ptr<CViewArea> root;
    CViewArea* children[3] = {};
};

TEST_F(CViewLayoutPassTest, APassWithNothingQueuedTellsNobody)
{
    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    // Centred across the root, (200 - 50) / 2 = 75, and below two children of 10 pixels each, so y
    // is 20.
    EXPECT_EQ(rectText(children[2]->totalRect()), "75 20 50 10");
    const int told = owners[0].updates + owners[1].updates + owners[2].updates + rootOwner.updates;
    // Empties the repaint list filled by the first pass; otherwise the null check below could not
    // show that the second pass queued nothing.
    root->graph()->releaseList(root->graph()->takeList(CValueGraph::kToRepaint));

    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    EXPECT_EQ(owners[0].updates + owners[1].updates + owners[2].updates + rootOwner.updates, told);
    EXPECT_EQ(root->graph()->list(CValueGraph::kToRepaint), nullptr);
}

TEST_F(CViewLayoutPassTest, ContentMeasuredDuringThePassIsLaidOutInTheSameCall)
{
    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    children[1]->setCompactSizedWidth();
    owners[1].onMeasure = [&] {
        children[1]->setCompactWidth(70);
        return nullptr;
    };
    // Queues the area for measuring; the pass then calls onMeasure, which supplies the width of
    // 70.
    root->graph()->addAreaToUpdate(children[1]);

    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    EXPECT_EQ(owners[1].measures, 1);
    // 70 wide, centred in 200 by the formula installed at the first pass.
    EXPECT_EQ(rectText(children[1]->totalRect()), "65 10 70 10");
}

TEST_F(CViewLayoutPassTest, AChangeAnOwnerMakesWhileItsAreaIsPlacedIsPlacedInTheSameCall)
{
    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    owners[0].onUpdate = [&] {
        children[2]->setFixedWidth(80);
        return nullptr;
    };
    // This change gets area 0 placed again, and telling its owner is what runs the script above.
    children[0]->setFixedWidth(60);

    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    EXPECT_EQ(rectText(children[0]->totalRect()), "70 0 60 10");
    // Area 2 was widened in the middle of the pass and is already centred: (200 - 80) / 2 = 60.
    EXPECT_EQ(rectText(children[2]->totalRect()), "60 20 80 10");
    EXPECT_FALSE(children[2]->isPlacePending());
}

TEST_F(CViewLayoutPassTest, AnOwnersErrorEndsThePassAndTheRestWaitForTheNext)
{
    owners[1].onUpdate = [&] { return CError::add(nullptr, ZYN_HERE, CString(), "refused"); };
    const std::string message = takeMessage(root->updateLayout());
    EXPECT_NE(message.find("refused"), std::string::npos) << message;
    EXPECT_EQ(rectText(children[0]->totalRect()), "75 0 50 10");
    // The failed area keeps what was stored before its owner was told; the
    // one after it was not reached.
    EXPECT_EQ(rectText(children[1]->totalRect()), "75 10 50 10");
    EXPECT_EQ(owners[2].updates, 0);
    // The pending flags are cleared even for the area whose owner was never told.
    for (CViewArea* child : children)
        EXPECT_FALSE(child->isPlacePending());

    owners[1].onUpdate = nullptr;
    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    EXPECT_EQ(rectText(children[2]->totalRect()), "75 20 50 10");
    // One call in total: the failed pass never got to this owner, and the second did so without
    // the test queuing anything.
    EXPECT_EQ(owners[2].updates, 1);
}

TEST_F(CViewLayoutPassTest, AnOwnerThatNeverSettlesStopsThePassWithATraceLine)
{
    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    children[0]->setCompactSizedWidth();
    double width = 10;
    owners[0].onMeasure = [&] {
        // The width alternates 20, 10, 20 and so on, so every measurement brings a change.
        width = width == 10 ? 20 : 10;
        children[0]->setCompactWidth(width);
        // Queuing itself again gives the next round work, so only the round limit ends the pass.
        root->graph()->addAreaToUpdate(children[0]);
        return nullptr;
    };
    root->graph()->addAreaToUpdate(children[0]);

    CTraceCapture trace;
    // Reaching the limit is no error for the caller; it shows only in the trace, which ends with
    // the root owner's handler name.
    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    EXPECT_EQ(owners[0].measures, CViewArea::kMaxLayoutRounds);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "Layout pass stopped after 64 rounds // win");
    for (CViewArea* child : children)
        EXPECT_FALSE(child->isPlacePending());
}

TEST_F(CViewLayoutPassTest, VisibilityFollowsTheAncestorsAndQueuesTheParents)
{
    CScriptedAreaOwner grandOwner;
    // Being a local, the grandchild is destroyed before TearDown deletes its parent, and before
    // its own owner.
    auto grandchild = std::make_unique<CViewArea>(&grandOwner, children[0], false);
    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    CValueGraph* graph = root->graph();
    auto arranged = [&](const CViewArea* area) {
        const CValueGraph::AreaList* list = graph->list(CValueGraph::kToArrange);
        // The graph returns null, not an empty list, when nothing is queued.
        if (list)
            for (const CViewArea* a : *list)
                if (a == area)
                    return true;
        return false;
    };

    children[0]->setVisible(false);
    EXPECT_FALSE(children[0]->isVisible());
    EXPECT_FALSE(grandchild->isVisible());
    EXPECT_TRUE(grandchild->isVisibleSelf());
    // Both effective flags changed, so the parent of each area is queued: the root for child 0,
    // and child 0 for the grandchild.
    EXPECT_TRUE(arranged(root.get()));
    EXPECT_TRUE(arranged(children[0]));
    graph->releaseList(graph->takeList(CValueGraph::kToArrange));

    // Hiding below a hidden parent changes no effective flag: nothing queued.
    grandchild->setVisible(false);
    EXPECT_EQ(graph->list(CValueGraph::kToArrange), nullptr);
    children[0]->setVisible(true);
    EXPECT_TRUE(children[0]->isVisible());
    // The grandchild's own flag is still off, so showing its parent is not enough.
    EXPECT_FALSE(grandchild->isVisible());
    grandchild->setVisible(true);
    EXPECT_TRUE(grandchild->isVisible());

    // A root ignores the call, its own flag included.
    root->setVisible(false);
    EXPECT_TRUE(root->isVisibleSelf());
    EXPECT_TRUE(root->isVisible());
    grandchild.reset();
}

TEST_F(CViewLayoutPassTest, FullCompactRootsAreSizedFromTheirLimitsOnly)
{
    // A root has no parent compact size and no offered space.
    root->setFullCompactWidth();
    EXPECT_EQ(root->value(CViewArea::kWidth), 0.0f);
    root->setMinWidth(30);
    // The value follows the setter before any pass has run; the pass below turns it into the
    // rectangle, with the fixed height of 100 kept.
    EXPECT_EQ(root->value(CViewArea::kWidth), 30.0f);
    ASSERT_EQ(takeMessage(root->updateLayout()), "");
    EXPECT_EQ(rectText(root->totalRect()), "0 0 30 100");
}

} // namespace
} // namespace zyn
