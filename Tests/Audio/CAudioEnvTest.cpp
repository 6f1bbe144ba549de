/*
 * Creates audio environments below a bare root object and checks the values they start with. The
 * fixture registers the element classes and owns the root, and make() builds an environment with
 * or without a "viz-fps" text. Destroying the root in TearDown also destroys what make() hung
 * below it.
 */
#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioEnv.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"

#include "Tests/Audio/CAudioTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {

class CAudioEnvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CObject::Factory factory;
        CClassInfo* info;
        // Registered classes outlast a single test, so registerAll() runs just when the tag is
        // still unknown.
        if (!CObject::findCreator("audio:audio-env", factory, info)) {
            ASSERT_EQ(CAudioElementClassTable::registerAll(), nullptr);
        }
        root = new CObject();
        root->initBase();
    }

    void TearDown() override { CObject::destroyTree(root); }

    CAudioEnv* make(const char* vizFps)
    {
        CAttrMap map;
        // A null text leaves the attribute out altogether, which is a different input from text
        // that is not a number.
        if (vizFps)
            map.setText("viz-fps", vizFps);
        CAudioEnv* env = nullptr;
        EXPECT_EQ(takeMessage(root->createChild(env, "audio:audio-env", "audio-env", false, nullptr, &map)), "");
        return env;
    }

    CObject* root = nullptr;
};

TEST_F(CAudioEnvTest, StartsWithTheHostDefaultsAndInactive)
{
    CAudioEnv* env = make("30.0");
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->active, 0);
    EXPECT_EQ(env->sampleRate, 44100.0);
    EXPECT_EQ(env->blockLength, 512);
    EXPECT_EQ(env->latency, 0);
    EXPECT_EQ(env->time, 0.0);
    EXPECT_EQ(env->vizFps, 30.0);
    CCriticalSectionLock hold(env->lock);
}

TEST_F(CAudioEnvTest, VizFpsIsZeroWhenMissingOrNotANumber)
{
    const char* texts[] = {nullptr, "fast"};
    for (const char* text : texts) {
        CAudioEnv* env = make(text);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->vizFps, 0.0);
    }
}

} // namespace zyn
