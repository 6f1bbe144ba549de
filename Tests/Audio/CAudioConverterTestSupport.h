/*
 * Gives converter tests a small shared object tree and helpers to fill it. SetUp builds the path
 * "audio.paramcvt", tryMake and make create converters in that folder, and describe builds a
 * parameter description that refers to them by path. Converters therefore have to be made before
 * describe names them.
 */
#pragma once

#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include "Tests/Audio/CAudioTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace zyn {

// A shared tree with "audio.paramcvt" holding converters made by element tag,
// as the shipped definitions do.
class CConverterFixture : public ::testing::Test
{
protected:
    using Attrs = std::initializer_list<std::pair<const char*, const char*>>;

    void SetUp() override
    {
        CObject::Factory factory;
        CClassInfo* info;
        // SetUp runs for each test while registered classes outlast the tree, so the tables are
        // registered only if the tag is still unknown.
        if (!CObject::findCreator("audio:cvt-real", factory, info)) {
            ASSERT_EQ(CAudioElementClassTable::registerAll(), nullptr);
        }
        shared = new CObject();
        shared->initBase();
        CObject::setSharedObject(shared);
        CObject* audio = nullptr;
        ASSERT_EQ(shared->addChild(audio, "core:object", "audio", false), nullptr);
        ASSERT_EQ(audio->addChild(folder, "core:object", "paramcvt", false), nullptr);
    }

    void TearDown() override
    {
        // The shared pointer is cleared first so that it never points to a destroyed tree.
        CObject::setSharedObject(nullptr);
        CObject::destroyTree(shared);
    }

    // The error of building a converter; null when it was built.
    ZYN_MUST_CHECK CError* tryMake(const char* tag, const char* name, Attrs attrs,
                                   CAudioParamConverter** made = nullptr)
    {
        CAttrMap map;
        for (const auto& [key, value] : attrs)
            map.setText(key, value);
        CAudioParamConverter* converter = nullptr;
        // The attributes travel with the creation call, not set afterwards, so a bad attribute
        // text can show up as the returned error.
        CError* e = folder->createChild(converter, tag, name, false, nullptr, &map);
        if (made)
            *made = converter;
        return e;
    }

    template <class T>
    T* make(const char* tag, const char* name, Attrs attrs = {})
    {
        CAudioParamConverter* converter = nullptr;
        // A failed build is reported as a test failure without ending the test. The result is null
        // when the converter isn't a T, so callers need to check it before use.
        CError* e = tryMake(tag, name, attrs, &converter);
        EXPECT_EQ(takeMessage(e), "");
        return dynamic_cast<T*>(converter);
    }

    // A description over converters named relative to "shared::audio.paramcvt.".
    CAudioParamInfo describe(std::initializer_list<const char*> converters, const char* minText, const char* maxText,
                             uint32_t dataType = CAudioParamLayout::kReal)
    {
        // Each name stands for one element of the value, so two names give an elementSize of 2.
        // The names are parsed before the limits are converted, and an error in either step fails
        // the test while the description is still returned.
        CAudioParamInfo info;
        info.layout().elementSize = int32_t(converters.size());
        info.layout().dataType = dataType;
        for (const char* name : converters)
            info.converterNames().add(new CString((std::string("shared::audio.paramcvt.") + name).c_str()));
        EXPECT_EQ(takeMessage(info.parseConverterNames()), "");
        EXPECT_EQ(takeMessage(info.convertMinMaxValues(minText, maxText)), "");
        return info;
    }

    CObject* shared = nullptr;
    // Part of the shared tree, so it goes with it in TearDown and must not be deleted separately.
    CObject* folder = nullptr;
};

} // namespace zyn
