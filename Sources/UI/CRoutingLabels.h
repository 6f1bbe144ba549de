#pragma once

#include "Core/CArray.h"
#include "Core/CIntMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

// The texts that describe how the plug-in's inputs reach its internal
// channels and how the channels form groups, computed from plain arrays of
// the routing parameters' values (rounded to integers by the caller, the
// mute values as they are). A channel has inputs when an input is routed to
// it, and is active when it has inputs and is not muted; channel c is shown
// by the letter with code 65 + c.
class CRoutingLabels
{
public:
    enum Mode : int32_t {
        kFull = 0,                 // one label per active channel of the current group
        kActiveChannels,           // the letter of each of those channels
        kActiveChannelNames,       // the input names of those channels
        kActiveGroups,             // one entry per group with an unmuted channel
        kActiveGroupsWithChannels, // one entry per group with an active channel
        kActiveGroupPerChannel,    // per channel its group, or -1
    };

    struct Input
    {
        Mode mode = kFull;
        // The input count from the interface client; a name missing or
        // empty reads as "?".
        int32_t inputCount = 0;
        CPtrArray<CString> inputNames;
        // Per input: the 1-based channel it feeds, 0 when none.
        CArray<int32_t> inputRouting;
        // Per channel: its group. Its length is the channel count.
        CArray<int32_t> grouping;
        // Optional roles, each taking part only when present.
        bool hasPairs = false;
        CArray<int32_t> pairs; // per channel: 1-based pair, 0 = none
        bool hasSidechain = false;
        CArray<int32_t> sidechain; // per channel: source channel, itself or < 0 = none
        bool hasMute = false;
        CArray<double> mute; // per channel: 0.5 or more = muted
        // Group names by group; a missing or empty name reads as "?".
        CPtrArray<CString> groupNames;
        // Group entries: with colour texts, each entry starts with the colour
        // text of its group's colour index and a blank. An index outside the
        // texts, or a group without one, gives no colour.
        CPtrArray<CString> colorTexts;
        CIntMap<int32_t> groupColors;
        int32_t currentGroup = -1;
        bool showAllGroups = false;
    };

    // The mode a "routing-label-mode" text names; false when it names none.
    static bool parseMode(const CString& text, Mode& mode);

    // Appends the texts of the input's mode.
    static void build(const Input& input, CPtrArray<CString>& out);

    // The text of channel c's letter.
    static CString channelLetter(int32_t channel);
};

} // namespace zyn
