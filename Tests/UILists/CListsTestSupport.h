/*
 * Supplies the fixture and helpers for tests of lists and control arrays. SetUp builds an
 * instance, then an object tree from the editor definition, and joins the two through an attribute
 * of the root. Tests find objects by path and read or change parameters through short-lived UI
 * parameters, which the helpers destroy before they return; one taken directly from makeParam() is
 * the caller's to destroy. A recorder class notes forwarded picks, and it has to be registered
 * before the definition is loaded.
 */
#pragma once

// The instance as the module builds it, with the fixture editor
// "UIListsEditor.xml" joined to it through the in-process connector pair:
// value lists, dynamic lists, audio value lists on the real routing
// parameters, and control arrays in a window.

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Platform/CMessageQueue.h"
#include "UI/CParamBridge.h"
#include "UI/CParamValue.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"

#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/UIParams/CUIParamsTestSupport.h"
#include "Tests/Wrapper/CWrapperTestInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zyn::test {

// The texts of a list as plain strings.
inline std::vector<std::string> texts(const CPtrArray<CString>& list)
{
    std::vector<std::string> out;
    for (const CString* text : list)
        out.push_back(narrowText(*text));
    return out;
}

// Notes every "popup-picked" it is sent, with the three forwarded fields.
class CTestPickRecorder : public CObject
{
public:
    ZYN_MUST_CHECK CError* onPopupPicked(CAttrMap& attrs)
    {
        picks.push_back(field(attrs, "index") + "|" + field(attrs, "object-value") + "|" +
                        field(attrs, "object-value-string"));
        return nullptr;
    }
    static void registerHandlers(CClassInfo& info)
    {
        CObject::registerHandlers(info);
        info.setEventHandler("popup-picked", ZYN_EVENT_DATA_THUNK(CTestPickRecorder, onPopupPicked));
    }
    std::vector<std::string> picks;

private:
    static std::string field(CAttrMap& attrs, const char* name)
    {
        // findOrInsertCStr() adds the name when it is absent, so reading a field can change attrs,
        // and an absent field does not stop the recording.
        return narrowText(attrs.findOrInsertCStr(name)->value.toText());
    }
};

inline void registerListsTestClasses()
{
    registerUIParamsTestClasses();
    // A static in an inline function is one object for the whole program, so the creator is
    // registered once although SetUp calls this for each test.
    static const bool registered = [] {
        EXPECT_EQ(takeMessage(CObject::registerCreator(CString("test:pick-recorder"),
                                                       &CObject::createInstance<CTestPickRecorder>,
                                                       &CTestPickRecorder::registerHandlers)),
                  "");
        return true;
    }();
    (void)registered;
}

class CListsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerListsTestClasses();
        instance = makeInstance();
        ASSERT_NE(instance, nullptr);
        root = new CObject();
        root->initBase();
        root->setNotifyServer(new CNotifyServer());
        // The instance's slot must be on the root before the definition is loaded, since the
        // interface client created from it joins the instance there.
        ASSERT_EQ(takeMessage(root->setAttrPtr("BaseConnectorRootPtr", instance->rootSlot())), "");
        ASSERT_EQ(takeMessage(root->loadDefinition("UIListsEditor.xml", true)), "");
        client = find<CAudioInterfaceClient>("ui.interface-client");
        ASSERT_NE(client, nullptr);
    }

    void TearDown() override
    {
        // root is still null when SetUp stopped at the instance. The order matters: the tree goes
        // first, the pump then runs the releases still waiting, and the instance the tree was
        // joined to goes last.
        if (root)
            CObject::destroyTree(root);
        root = nullptr;
        CMessageQueue::pump();
        instance.reset();
    }

    template <class T>
    T* find(const char* path) const
    {
        // Null stands both for a path that leads nowhere and for an object of another type, so
        // tests check the result before use.
        return dynamic_cast<T*>(root->findObject(CString(path)));
    }
    CValueList* list(const char* name) const { return find<CValueList>((std::string("ui.lists.") + name).c_str()); }
    std::vector<std::string> listTexts(const char* name) const
    {
        CValueList* found = list(name);
        EXPECT_NE(found, nullptr) << name;
        return found ? texts(found->values()) : std::vector<std::string>{};
    }

    // A ui-param on a bridge, made as a control makes it; the caller
    // destroys it (destroyTree).
    CUIParam* makeParam(const char* bridge)
    {
        CObject* holder = root->findObject(CString("ui.lists"));
        CObject* control = holder->findChild(CString("setter"));
        // The control is made on the first call and reused by later ones, while the parameter
        // below is new on each call.
        if (!control) {
            EXPECT_EQ(takeMessage(holder->createChild(control, CString("test:param-control"), CString("setter"), false,
                                                      nullptr, nullptr)),
                      "");
        }
        CAttrMap attrs;
        attrs.setText(CString("bridge"), CString(bridge));
        CUIParam* param = nullptr;
        EXPECT_EQ(takeMessage(control->createChild(param, CString("ui:ui-param"), CString("p"), true, &attrs, nullptr)),
                  "");
        return param;
    }
    // Sets plain values of elements of a parameter, in one edit.
    void setPlain(const char* bridge, const std::vector<double>& values, int32_t first = 0)
    {
        CUIParam* param = makeParam(bridge);
        if (!param)
            return;
        // Joins the writes into one edit. With first at 2, the values {3, 9} go to elements 2 and
        // 3.
        param->beginEdit();
        for (size_t i = 0; i < values.size(); ++i) {
            CParamValue value;
            value.v[0] = values[i];
            param->setPlainValue(first + int32_t(i), value);
        }
        param->endEdit();
        CObject::destroyTree(param);
    }
    void setText(const char* bridge, int32_t element, const char* text)
    {
        CUIParam* param = makeParam(bridge);
        if (!param)
            return;
        param->setValueText(element, CString(text), 0);
        CObject::destroyTree(param);
    }
    // The plain values of a parameter's elements in the current group.
    std::vector<double> plainValues(const char* bridge)
    {
        std::vector<double> values;
        CUIParam* param = makeParam(bridge);
        if (!param)
            return values;
        for (int32_t e = 0; e < param->getElementCount(); ++e)
            values.push_back(param->getPlainValue(e).v[0]);
        CObject::destroyTree(param);
        return values;
    }

    std::unique_ptr<CTestWrapper> instance;
    CObject* root = nullptr;
    // Points into the tree under root and is not owned here, so it must not be used after
    // TearDown.
    CAudioInterfaceClient* client = nullptr;
};

} // namespace zyn::test
