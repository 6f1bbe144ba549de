#pragma once

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamLayout.h"
#include "Core/CArray.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioParamChangeBuffer;
class CAudioParamInfo;
class CError;
class CInputStream;
class COutputStream;

// The values of one parameter: groups of elements of elementSize doubles
// (one item id per element for string and raw data), plus one group's worth
// of template values that grown and missing elements take. Guarded by its
// holder; it has no lock.
class CAudioParamStorage
{
public:
    static constexpr int32_t kStreamVersion = 1;

    CAudioParamStorage() = default;
    ~CAudioParamStorage();
    CAudioParamStorage(const CAudioParamStorage&) = delete;
    CAudioParamStorage& operator=(const CAudioParamStorage&) = delete;

    // Empties the storage, takes the layout and becomes valid.
    void reset(const CAudioParamLayout& layout);
    // Empties the storage; layout and validity stay.
    void clear();
    void setGroupCount(int32_t count);
    // Typed storages take a clone of each value's item from the source table.
    void setTemplate(const double* values, int32_t count, const CAudioParamData& source);
    // Every component into the closed range of the description's limits;
    // NaN becomes the smaller limit.
    void clampToLimits(const CAudioParamInfo& info);

    // All groups (-1) or one existing group.
    ZYN_MUST_CHECK CError* save(COutputStream& out, int32_t groupIndex) const;
    ZYN_MUST_CHECK CError* load(CInputStream& in);

    void applyChange(const CAudioParamChange& change);
    // Refills the storage from the description's defaults: all groups (-1)
    // or one, all elements (-1) or those up to the index.
    void init(const CAudioParamInfo& info, int32_t groupIndex, int32_t elementIndex);
    ZYN_MUST_CHECK static CError* writeChange(const CAudioParamChange& change, COutputStream& out);
    // The record's values and items point into the buffer afterwards.
    ZYN_MUST_CHECK static CError* readChange(CAudioParamChangeBuffer& buffer, CInputStream& in,
                                             CAudioParamChange& change);

    const CAudioParamLayout& layout() const { return m_layout; }
    bool isValid() const { return m_valid; }
    const CAudioParamData& data() const { return m_data; }
    // Room for `bytes` bytes in every text item held now.
    void reserveTextRoom(int32_t bytes) { m_data.reserveTextRoom(bytes); }
    int32_t groupCount() const { return m_groups.count(); }
    int32_t elementCount(int32_t group) const { return m_groups[group].count; }
    const double* values(int32_t group) const { return m_groups[group].values; }
    // The template holds templateCount() doubles.
    const double* templateValues() const { return m_template.data(); }
    int32_t templateCount() const { return m_template.count(); }
    // Element `element` of the template, or its element 0 when the template
    // is shorter; null for an empty template.
    const double* templateElement(int32_t element) const;
    // An element as every reader takes it, the editor's and the audio
    // side's alike: the group's own when the storage is valid and the group
    // holds it, else the template's (templateElement). Null when neither
    // has one.
    const double* readElement(int32_t group, int32_t element) const;

private:
    struct Group
    {
        double* values;
        int32_t capacity; // doubles
        int32_t count;    // elements
    };

    // Typed storages hold one id per element whatever the layout says.
    int32_t valuesPerElement() const { return m_layout.isTyped() ? 1 : m_layout.elementSize; }
    void empty();
    static void freeGroup(Group& group);
    void removeItems(const Group& group, int32_t from, int32_t to);
    // Exactly the given number of doubles; existing values stay as far as
    // they reach, new ones are 0.
    static void resizeValues(Group& group, int32_t doubles);
    // A clone of the source's item, or a new empty item of this storage's
    // type when the source lacks it, so that every typed value names an item.
    int32_t takeItem(double sourceValue, const CAudioParamData* source);
    // Element k of a typed change into one value: the held item (when
    // `hasItem`) takes the new content in place, else a copy replaces it.
    void replaceItem(double& target, bool hasItem, const CAudioParamChange& change, int32_t k);
    void fillFromTemplate(Group& group, int32_t from, int32_t to);

    CAudioParamLayout m_layout;
    bool m_valid = false;
    CAudioParamData m_data;
    CArray<Group, 4 * sizeof(Group)> m_groups;
    CArray<double, 16 * sizeof(double)> m_template;
};

} // namespace zyn
