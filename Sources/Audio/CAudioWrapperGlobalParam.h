#pragma once

#include "Audio/CAudioWrapper.h"
#include "Core/CApplicationDataBridge.h"
#include "Core/CString.h"

namespace zyn {

class CApplicationData;
class CAudioParam;
class CAudioParamCollector;

// One setting kept both in a parameter of the instance and in an item of an
// application-data store: a change of the parameter is written to the store
// (which saves it for the user), and a change of the item written by another
// instance of the process reaches the parameter. Each side ignores what the
// other side set on its behalf, so nothing echoes.
class CAudioWrapper::CGlobalParam : public CBridge
{
public:
    // Follows the item in the store; its owner is the global parameter.
    class CDataBridge : public CApplicationDataBridge<CGlobalParam>
    {
    public:
        ~CDataBridge() override;
        void notify(const CBridgeNotification* data) override;
    };

    CGlobalParam();
    ~CGlobalParam() override;

    // Looks the parameter up (made when absent), follows its changes, sets
    // it from the stored item (or leaves its default when the store has none
    // or the text does not convert), then follows the item.
    void bind(CAudioParamCollector* collector, const CString& paramName, CApplicationData* store,
              const CString& itemName);
    // Stops following both sides.
    void release();

    // The parameter changed: its text goes to the store.
    void notify(const CBridgeNotification* data) override;

    CAudioParam* param() const { return m_param; }
    const CString& itemName() const { return m_itemName; }

private:
    // The item's text, or the default text when the store has none.
    CString storedText();
    // Sets group 0, element 0 from the text when it converts; the global
    // parameter is the origin.
    void applyText(const CString& text);

    CDataBridge m_dataBridge;
    CAudioParam* m_param = nullptr;
    CApplicationData* m_store = nullptr;
    CString m_itemName;
    CString m_defaultText;
};

} // namespace zyn
