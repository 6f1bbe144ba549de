#pragma once

#include <cstdint>

namespace zyn {

// The ids a client of the parameter interface forms for its listeners and
// undo steps: its client id in the upper 16 bits, a count from 1 per kind in
// the lower ones, so that every answer finds its way back to the client.
class CParamInterfaceIds
{
public:
    // Ids of one kind one client may form: the next would name the next client.
    static constexpr int32_t kMaxPerKind = 65535;
    // Client ids stay below the sign bit of the ids formed from them, so that
    // no id is ever -1 ("none", "every client").
    static constexpr int32_t kMaxClientId = 32767;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    static uint32_t form(int32_t clientId, int32_t n) { return uint32_t(clientId) << 16 | uint32_t(n); }
    // The client an id belongs to (arithmetic shift: -1 stays -1).
    static int32_t clientOf(uint32_t id) { return int32_t(id) >> 16; }
    // Whether a client could have formed the id: a client id in range and a
    // count from 1.
    static bool isWellFormed(uint32_t id) { return int32_t(id) > 0 && (id & 0xFFFFu) != 0; }

    // The next id of a kind from that kind's counter; false, and the counter
    // unchanged, once the client has formed kMaxPerKind of them or when the
    // client id is out of range.
    static bool next(int32_t clientId, int32_t& counter, uint32_t& id)
    {
        if (clientId < 0 || clientId > kMaxClientId || counter < 0 || counter >= kMaxPerKind)
            return false;
        ++counter;
        id = form(clientId, counter);
        return true;
    }
};

} // namespace zyn
