#pragma once

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"

#include "Tests/Core/CStreamTestSupport.h"

#include <gtest/gtest.h>

namespace zyn {

// What an instance's template makes for the parameters: a fresh root with
// "plugin", and below it "audio-env" and "param-collector" (which finds the
// environment through "env"). The caller destroys root.
inline void makeTestInstance(CObject*& root, CObject*& plugin, CAudioEnv*& env, CAudioParamCollector*& collector)
{
    root = new CObject();
    root->initBase();
    ASSERT_EQ(root->addChild(plugin, "core:object", "plugin", false), nullptr);
    ASSERT_EQ(takeMessage(plugin->createChild(env, "audio:audio-env", "audio-env", false, nullptr, nullptr)), "");
    CAttrMap attrs;
    attrs.setText("env", "^audio-env");
    ASSERT_EQ(
        takeMessage(plugin->createChild(collector, "audio:param-collector", "param-collector", false, nullptr, &attrs)),
        "");
}

} // namespace zyn
