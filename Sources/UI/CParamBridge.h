#pragma once

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/CTarget.h"
#include "Core/MustCheck.h"
#include "UI/CParamValue.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceClient;
class CAudioParamConverter;
class CAudioParamData;

// The element "ui:param-bridge": the editor's binding of one audio parameter
// ("param", its full name at the audio side) through the interface client
// ("interface-client"). It keeps a copy of the parameter's description and
// of its values per channel group, converts one element component between
// normalised, plain and text form, sends changes, resets and undo steps, and
// raises "param-change" ("group", 9999 for the whole parameter,
// "element-offset", "element-count", "is-replacing") whenever values arrive.
//
// Group indexes reach the writers from event data, presets and list texts:
// a group below 0, at or beyond the client's group count, or the
// whole-parameter marker is refused, so that no write can replace the whole
// parameter or address a group the instance does not have.
//
// Undo: the bridge holds at most one open step, its own (opened by
// beginUndo, closed by submitUndo) or adopted (handed in by setUndoId from
// the edit group that closes it). A beginUndo while a step is open joins it,
// so that two edit brackets on one bridge record into one step, and handing
// the adopted id in again keeps the step.
//
// Everything runs on the editor's thread; the bridge holds no lock.
class CParamBridge : public CObject, public CParamInterfaceParamListener
{
public:
    static constexpr int32_t kWholeParam = CAudioParamChange::kAllGroups;

    CParamBridge();
    ~CParamBridge() override;

    ZYN_MUST_CHECK CError* init() override;
    // Stops listening and removes an own open step.
    void deinit() override;

    // --- handlers ---
    ZYN_MUST_CHECK CError* attrParam(CAttrValue& value);
    // "reset": "group", "element", "undo-id", "do-create-undo", "use-first-element".
    ZYN_MUST_CHECK CError* onReset(CAttrMap& attrs);

    // --- the client's messages ---
    ZYN_MUST_CHECK CError* paramInfo(CInputStream& in) override;
    void paramValues(const CAudioParamChange& change) override;

    // --- description ---
    bool hasParamInfo() const { return m_info.isValid(); }
    bool isSingleGroup() const { return m_info.layout().singleGroup; }
    // Components per element of the values held (0 until the values arrive).
    int32_t componentCount() const;
    const CAudioParamInfo& info() const { return m_info; }
    const CAudioParamStorage& values() const { return m_values; }
    const CString& visualName() const { return m_info.visualName(); }
    // The converter of a component, or null.
    const CAudioParamConverter* converter(int32_t component) const;
    double maxValue(int32_t component) const;
    double minValue(int32_t component) const;

    // --- conversions of one component ---
    double normalizedToPlain(double normalized, int32_t component) const;
    double plainToNormalized(double plain, int32_t component) const;
    CString& formatNormalizedValue(CString& out, double normalized, int32_t component, int32_t mode) const;
    CString& formatPlainValue(CString& out, double plain, int32_t component, int32_t mode) const;
    double parsePlainValue(const CString& text, int32_t component) const;

    // --- reads ---
    void getPlainValues(int32_t group, int32_t element, CParamValue& out) const;
    void getNormalizedValues(int32_t group, int32_t element, CParamValue& out) const;
    CString& getValueText(int32_t group, int32_t element, int32_t component, CString& out, int32_t mode) const;
    double getDefaultPlain(int32_t element, int32_t component) const;
    double getDefaultNormalized(int32_t element, int32_t component) const;
    int32_t getElementCount(int32_t group) const;

    // --- writes: each sends at most one "change-param" or "reset-param" ---
    // values: count x componentCount() plain doubles, element after element.
    void setPlainValues(int32_t group, int32_t first, int32_t count, const double* values, bool isReplacing);
    void setNormalizedValues(int32_t group, int32_t first, int32_t count, const CParamValue* values, bool isReplacing);
    void setPlainValue(int32_t group, int32_t element, const CParamValue& value);
    void setNormalizedValue(int32_t group, int32_t element, const CParamValue& value);
    void setValueText(int32_t group, int32_t element, int32_t component, const CString& text);
    // True when a change was sent.
    bool copyGroup(int32_t source, int32_t target, int32_t undoId);
    // group -1: every group; element -1: every element; undoId -1: none.
    // True when a reset was sent.
    bool resetValues(int32_t group, int32_t element, int32_t undoId, bool doCreateUndo, bool useFirstElement);

    // Whether copyGroup and resetValues would send anything for these groups.
    bool canCopyGroup(int32_t source, int32_t target) const;
    bool canResetGroup(int32_t group) const;
    // A group the writers take: 0 or more, below the client's group count,
    // not the whole-parameter marker.
    bool isWritableGroup(int32_t group) const;

    // --- undo ---
    // True when the caller holds a step afterwards (a new one or the one
    // open), which it gives back with submitUndo.
    bool beginUndo(int32_t group, bool mergeable, int32_t mergeKey, const CArray<int32_t>* groups);
    void submitUndo();
    void setUndoId(int32_t undoId);
    int32_t undoId() const { return m_undoId; }
    bool isChangedInUndo() const { return m_isChangedInUndo; }
    int32_t listenerId() const { return m_listenerId; }

    static void registerHandlers(CClassInfo& info);

private:
    CAudioInterfaceClient* client();
    // The name of a group for titles: the client's, else its number from 1.
    CString groupName(int32_t group);
    // The default element e (Algorithms: element lookup, default part).
    const double* defaultElement(int32_t element) const;
    // The stored element, or its default.
    const double* lookupElement(int32_t group, int32_t element) const;
    // The writers' common end, with the items the values refer to.
    void sendRun(int32_t group, int32_t first, int32_t count, const double* values, bool isReplacing,
                 const CAudioParamData& items);
    bool isComponent(int32_t component) const { return component >= 0 && component < componentCount(); }

    int32_t m_listenerId = -1;
    bool m_isChangedInUndo = false;
    CAudioParamInfo m_info;
    CAudioParamStorage m_values;
    int32_t m_undoId = -1;
    // The open step is the bridge's own (else adopted from an edit group),
    // and how many brackets hold it.
    bool m_isOwnUndo = false;
    int32_t m_undoHolders = 0;
    mutable CTarget<CAudioInterfaceClient*> m_client;
};

} // namespace zyn
