#pragma once

#include "Core/CCheckedObject.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CError;
class CInputStream;
class COutputStream;

// One item of display data that the audio side hands to the editor: a meter
// reading, a text, a spectrum or a colour. Every record writes and reads its
// own body; a frame of type and body size around it lets a reader recreate
// the right class and step over types it does not know.
//
// Body: channel, group, aux, time, slot, then the fields of the type. All
// integers are 4 bytes and doubles 8 bytes, little-endian.
class CAudioVizData : public CCheckedObject
{
public:
    // Type ids as they travel in the frame; 2 has no class.
    enum Type : uint32_t { kMeter = 0, kInfo = 1, kSpectrum = 3, kRGB = 4 };
    // The header part of every body.
    static constexpr int32_t kHeaderBytes = 24;

    CAudioVizData(const CAudioVizData&) = delete;
    CAudioVizData& operator=(const CAudioVizData&) = delete;

    uint32_t type() const { return m_type; }

    // The body only; type and size belong to the frame.
    ZYN_MUST_CHECK virtual CError* write(COutputStream& out) const;
    // The body written by write, into this record.
    ZYN_MUST_CHECK virtual CError* read(CInputStream& in);

    // The framed record: type, body size, body. The size is always the
    // exact length of the body.
    ZYN_MUST_CHECK CError* writeFramed(COutputStream& out) const;

    // Reads one framed record. A known type replaces what record held; a
    // type without class is stepped over and leaves record null. The size
    // is checked against what the stream holds before anything is read or
    // allocated, the body is read within its frame only, and bytes of the
    // frame that the body leaves unread are skipped, so the stream always
    // stands at the next frame. On failure record keeps what it held.
    ZYN_MUST_CHECK static CError* createFromStream(CInputStream& in, CAudioVizData*& record);

    // Index within the group; -1 for the whole group.
    int32_t channel = 0;
    int32_t group = 0;
    // Carried unchanged.
    uint32_t aux = 0;
    // Stream time in seconds at which the record is due.
    double time = 0.0;
    // Export slot (0 to 47) of a record out of a slot's history; -1 for the
    // instance's own records.
    int32_t slot = -1;

protected:
    explicit CAudioVizData(uint32_t type) : m_type(type) {}

private:
    uint32_t m_type;
};

} // namespace zyn
