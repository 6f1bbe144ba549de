// The range object of an axis: from its attributes or from two parameters,
// and the one mapping between axis positions and values its readers share.

#include "UI/CMinMax.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"

#include <cmath>
#include <limits>

namespace zyn::test {
namespace {

// Counts the range object's events.
class CMinMaxEventCounter : public CObject
{
public:
    ZYN_MUST_CHECK CError* onMinMaxUpdate()
    {
        ++updates;
        return nullptr;
    }
    ZYN_MUST_CHECK CError* onMinMaxReady()
    {
        ++readies;
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("min-max-update", ZYN_EVENT_THUNK(CMinMaxEventCounter, onMinMaxUpdate));
        info.setEventHandler("min-max-ready", ZYN_EVENT_THUNK(CMinMaxEventCounter, onMinMaxReady));
    }
    int updates = 0;
    int readies = 0;
};

CParamValue rangeValue(double value)
{
    CParamValue v;
    v.v[0] = value;
    return v;
}

class CMinMaxTest : public CUIParamsFixture
{
protected:
    void SetUp() override
    {
        CUIParamsFixture::SetUp();
        static const bool registered = [] {
            EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:min-max-counter"),
                                                           &CObject::createInstance<CMinMaxEventCounter>,
                                                           &CMinMaxEventCounter::registerHandlers)),
                      "");
            return true;
        }();
        (void)registered;
        CObject* ui = root->findObject("ui");
        ASSERT_EQ(takeMessage(ui->createChild(counter, "test:min-max-counter", "counter", false, nullptr, nullptr)),
                  "");
        counter->listenObject(CString("ui.range"), CString("min-max-update"), CString("min-max-update"));
        counter->listenObject(CString("ui.range"), CString("min-max-ready"), CString("min-max-ready"));
    }

    // "ui.range" from the attributes given ("name=value" pairs).
    CMinMax* makeRange(std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        CAttrMap attrs;
        for (const auto& a : attributes)
            attrs.setText(a.first, a.second);
        CMinMax* range = nullptr;
        EXPECT_EQ(takeMessage(
                      root->findObject("ui")->createChild(range, "ui:min-max", "range", false, nullptr, &attrs)),
                  "");
        return range;
    }
    // A ui-param child of the range on a bridge, following the group selector.
    CUIParam* addParam(CMinMax* range, const char* name, const char* bridgePath)
    {
        CAttrMap attrs;
        attrs.setText("bridge", bridgePath);
        attrs.setText("group-selector", "ui.groupsel");
        CUIParam* made = nullptr;
        EXPECT_EQ(takeMessage(range->createChild(made, "ui:ui-param", name, false, nullptr, &attrs)), "");
        return made;
    }

    CMinMaxEventCounter* counter = nullptr;
};

TEST_F(CMinMaxTest, TheAttributesDefineTheRangeAndOnlyRealChangesAreAnnounced)
{
    CMinMax* range = makeRange({{"min", "-12"}, {"max", "12"}, {"is-log", "false"}, {"scale-power", "1.0"}});
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->minValue(), -12.0);
    EXPECT_EQ(range->maxValue(), 12.0);
    EXPECT_FALSE(range->isLog());
    EXPECT_EQ(range->scalePower(), 1.0);
    // Both ends differed from 0.0; ready once, after the children.
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(counter->readies, 1);

    struct Case
    {
        const char* attr;
        const char* value;
        double min;
        double max;
        int updates; // events raised by this write
    };
    const Case cases[] = {
        {"min", "-12.0000000000000001", -12.0, 12.0, 0}, // within 2^-52
        {"max", "12", -12.0, 12.0, 0},
        {"min", "-6", -6.0, 12.0, 1},
        {"min", "abc", 0.0, 12.0, 1},  // not a number: 0.0
        {"max", "-20", 0.0, -20.0, 1}, // a minimum above the maximum stays
        {"max", "", 0.0, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attr << "=" << c.value);
        const int before = counter->updates;
        ASSERT_EQ(takeMessage(range->setAttrValue(c.attr, CAttrValue::fromString(c.value), true)), "");
        EXPECT_EQ(range->minValue(), c.min);
        EXPECT_EQ(range->maxValue(), c.max);
        EXPECT_EQ(counter->updates - before, c.updates);
    }
    EXPECT_EQ(counter->readies, 1);
}

TEST_F(CMinMaxTest, WithoutScalePowerOrIsLogTheAxisIsLinearWithExponentOne)
{
    CMinMax* range = makeRange({{"min", "0"}, {"max", "10"}});
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->scalePower(), 0.0);
    EXPECT_FALSE(range->isLog());
    EXPECT_EQ(range->axisPower(), 1.0);
    EXPECT_DOUBLE_EQ(range->positionToValue(0.25), 2.5);
    EXPECT_DOUBLE_EQ(range->valueToPosition(7.5), 0.75);
    // "min" of 0 raised nothing, "max" of 10 once.
    EXPECT_EQ(counter->updates, 1);
}

TEST_F(CMinMaxTest, TheRangeFollowsTwoParametersWhileBothAreActive)
{
    CMinMax* range = makeRange({{"min", "-3"}, {"max", "3"}});
    ASSERT_NE(range, nullptr);
    // One ui-param alone: the attributes still define the range.
    CUIParam* minParam = addParam(range, "ui-param-min", "ui.gains-bridge");
    ASSERT_NE(minParam, nullptr);
    EXPECT_EQ(range->minParam(), minParam);
    EXPECT_EQ(range->minValue(), -3.0);
    EXPECT_EQ(range->maxValue(), 3.0);

    CUIParam* maxParam = addParam(range, "ui-param-max", "ui.outgain-bridge");
    ASSERT_NE(maxParam, nullptr);
    // Registering alone recomputes nothing; the activation does.
    EXPECT_TRUE(range->isMinActive());
    EXPECT_TRUE(range->isMaxActive());
    EXPECT_EQ(range->minValue(), minParam->normalizedToDisplayValue(minParam->getNormalizedValue(0).v[0], 0));
    EXPECT_EQ(range->minValue(), 0.0);
    EXPECT_EQ(range->maxValue(), 0.0);

    // A change from the audio side moves the end it belongs to.
    int before = counter->updates;
    param("ui.gains.band0")->setNormalizedValue(0, rangeValue(0.0));
    param("ui.outgain.gain")->setNormalizedValue(0, rangeValue(1.0));
    EXPECT_EQ(range->minValue(), -12.0);
    EXPECT_EQ(range->maxValue(), 12.0);
    EXPECT_EQ(counter->updates - before, 2);

    // Another element of the minimum's parameter: a recomputation, no event.
    before = counter->updates;
    param("ui.gains.band4")->setNormalizedValue(0, rangeValue(0.9));
    EXPECT_EQ(counter->updates, before);

    // A ui-param of another name is ignored, active or not.
    CUIParam* other = addParam(range, "ui-param-other", "ui.idle-bridge");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isActive());
    EXPECT_EQ(range->minValue(), -12.0);
    EXPECT_EQ(counter->updates, before);

    // One of the two inactive: 0 to 0, announced once; active again: back.
    ASSERT_EQ(takeMessage(maxParam->setAttrValue("element", CAttrValue::fromString("-1"), true)), "");
    EXPECT_FALSE(range->isMaxActive());
    EXPECT_EQ(range->minValue(), 0.0);
    EXPECT_EQ(range->maxValue(), 0.0);
    EXPECT_EQ(counter->updates - before, 1);
    ASSERT_EQ(takeMessage(maxParam->setAttrValue("element", CAttrValue::fromString("0"), true)), "");
    EXPECT_EQ(range->minValue(), -12.0);
    EXPECT_EQ(range->maxValue(), 12.0);

    // A ui-param that goes first leaves no reference behind.
    CObject::destroyTree(maxParam);
    EXPECT_EQ(range->maxParam(), nullptr);
    EXPECT_EQ(takeMessage(range->updateFromUIParams()), "");
    EXPECT_EQ(range->maxValue(), 12.0);
}

TEST_F(CMinMaxTest, TheMappingStaysAFiniteNumberOnEveryRange)
{
    CMinMax* range = makeRange({});
    ASSERT_NE(range, nullptr);
    struct Case
    {
        const char* min;
        const char* max;
        const char* isLog;
        const char* power;
        double position;
        double value; // positionToValue(position)
        double back;  // valueToPosition(value)
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"-12", "12", "false", "1", 0.5, 0.0, 0.5},
        {"-12", "12", "false", "1", 1.25, 18.0, 1.25}, // linear beyond the ends
        {"20", "20000", "true", "1", 0.5, std::sqrt(20.0 * 20000.0), 0.5},
        {"20", "20000", "true", "1", 0.0, 20.0, 0.0},
        {"0", "100", "false", "2", 0.25, 50.0, 0.25}, // the root first
        {"0", "100", "false", "2", -0.5, 0.0, 0.0},   // no root of a negative
        {"0", "100", "false", "0", 0.3, 30.0, 0.3},   // an absent power is 1
        {"0", "100", "false", "-2", 0.3, 30.0, 0.3},
        {"5", "5", "false", "1", 0.7, 5.0, 0.0}, // equal ends
        {"5", "5", "true", "1", 0.7, 5.0, 0.0},
        {"0", "1000", "true", "1", 0.5, 500.0, 0.5}, // log through zero: linear
        {"-10", "10", "true", "1", 0.25, -5.0, 0.25},
        {"0", "10", "false", "1", nan, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " log " << c.isLog << " power " << c.power
                                        << " at " << c.position);
        // "is-log" and "scale-power" are read in init only: a new object.
        CObject::destroyTree(range);
        range = makeRange({{"min", c.min}, {"max", c.max}, {"is-log", c.isLog}, {"scale-power", c.power}});
        ASSERT_NE(range, nullptr);
        const double value = range->positionToValue(c.position);
        EXPECT_NEAR(value, c.value, 1e-9);
        const double back = range->valueToPosition(value);
        EXPECT_TRUE(std::isfinite(back));
        EXPECT_NEAR(back, c.back, 1e-9);
    }
    // Values a logarithmic axis cannot place sit at its start.
    CObject::destroyTree(range);
    range = makeRange({{"min", "20"}, {"max", "20000"}, {"is-log", "true"}});
    EXPECT_EQ(range->valueToPosition(0.0), 0.0);
    EXPECT_EQ(range->valueToPosition(-5.0), 0.0);
    EXPECT_EQ(range->valueToPosition(nan), 0.0);
}

TEST_F(CMinMaxTest, IsLogAndScalePowerAreReadOnce)
{
    CMinMax* range = makeRange({{"min", "1"}, {"max", "100"}, {"is-log", "true"}, {"scale-power", "2"}});
    ASSERT_NE(range, nullptr);
    ASSERT_EQ(takeMessage(range->setAttrValue("is-log", CAttrValue::fromString("false"), true)), "");
    ASSERT_EQ(takeMessage(range->setAttrValue("scale-power", CAttrValue::fromString("3"), true)), "");
    EXPECT_TRUE(range->isLog());
    EXPECT_EQ(range->scalePower(), 2.0);
}

} // namespace
} // namespace zyn::test
