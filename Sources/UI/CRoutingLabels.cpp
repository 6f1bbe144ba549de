/*
 * Turns routing arrays into display texts, one list per mode. The build step first inverts the
 * input routing into inputs per channel, then derives mid/side pairs and sidechain sources from
 * that, so channels without inputs drop out of both. One pass over the channels then emits channel
 * texts or counts channels per group, and the group modes finish with a second pass over those
 * counts. Muted channels are passed over when labels are made, yet still count when pairs are
 * formed.
 */
#include "UI/CRoutingLabels.h"

#include "Core/CIntMap.h"
#include "UI/CListText.h"

#include <cstdint>

namespace zyn {

namespace {

// The two members of a mid/side pair know their pair and their side, so no
// pair number can be taken for a side.
struct PairSide
{
    int32_t pair = -1;
    bool isSecond = false;
};

// The result may refer to scratch, so it has to be copied before the next call that uses the same
// scratch.
const CString& nameOrUnknown(const CPtrArray<CString>& names, int32_t index, CString& scratch)
{
    if (index >= 0 && index < names.count() && names[index] && !names[index]->isEmpty())
        return *names[index];
    scratch = "?";
    return scratch;
}

// Appends to out, so the caller can build a text around it: inputs 0 and 2 named L and R add
// "L+R". The indexes are not checked here; they come from the routing loop in build, which stays
// below the number of names.
void joinInputNames(const CArray<int32_t>* inputs, const CPtrArray<CString>& names, CString& out)
{
    if (!inputs)
        return;
    for (int32_t i = 0; i < inputs->count(); ++i) {
        if (i > 0)
            out.append("+");
        out.append(names[(*inputs)[i]] ? *names[(*inputs)[i]] : CString());
    }
}

} // namespace

bool CRoutingLabels::parseMode(const CString& text, Mode& mode)
{
    // The position in this table is cast to Mode, so the order must match the enumerator values.
    // An unknown text leaves mode unchanged.
    static const char* const kNames[] = {"full",
                                         "active-channels",
                                         "active-channel-names",
                                         "active-groups",
                                         "active-groups-with-channels",
                                         "active-group-per-channel"};
    for (int32_t i = 0; i < int32_t(sizeof(kNames) / sizeof(kNames[0])); ++i) {
        if (text == kNames[i]) {
            mode = Mode(i);
            return true;
        }
    }
    return false;
}

CString CRoutingLabels::channelLetter(int32_t channel)
{
    // Code 65 is "A", so channel 0 gives "A" and channel 25 gives "Z". The sum is made in 64 bits
    // so that a huge channel number cannot overflow before the range check.
    const int64_t code = 65 + int64_t(channel);
    CString letter;
    if (code < 0 || code > 0xFFFF) {
        letter = "?";
        return letter;
    }
    // Channel 190 gives code 255, the last that fits a narrow character; from channel 191 on the
    // string is widened before its buffer is written.
    if (code > 255)
        letter.widen();
    letter.resize(1, false);
    if (code > 255)
        letter.wchars()[0] = char16_t(code);
    else
        letter.chars()[0] = char(uint8_t(code));
    return letter;
}

void CRoutingLabels::build(const Input& in, CPtrArray<CString>& out)
{
    const int32_t channels = in.grouping.count();
    // A channel beyond the end of the mute array counts as not muted.
    auto isMuted = [&](int32_t c) { return in.hasMute && c < in.mute.count() && in.mute[c] >= 0.5; };

    // Input names, "?" for a missing or empty one.
    CPtrArray<CString> names;
    CString scratch;
    for (int32_t i = 0; i < in.inputCount; ++i)
        names.add(new CString(nameOrUnknown(in.inputNames, i, scratch)));

    // The inputs of each channel, in input order.
    CIntMap<CArray<int32_t>> inputsOf;
    const int32_t routed = in.inputCount < in.inputRouting.count() ? in.inputCount : in.inputRouting.count();
    // Routing values are channel numbers from 1, and anything lower means not routed. Values 1, 1,
    // 2 give channel 0 the inputs 0 and 1, and channel 1 the input 2.
    for (int32_t i = 0; i < routed; ++i)
        if (in.inputRouting[i] >= 1)
            inputsOf.findOrInsert(in.inputRouting[i] - 1)->value.add(i);
    auto inputs = [&](int32_t c) -> const CArray<int32_t>* {
        const auto* node = inputsOf.find(c);
        return node ? &node->value : nullptr;
    };

    // Mid/side pairs of exactly two channels with inputs.
    CIntMap<PairSide> sides;
    CIntMap<CArray<int32_t>> members;
    if (in.hasPairs) {
        // Pair numbers also start at 1. Channels are added in rising order, so the lower one
        // becomes the first member, shown as "m(", and the higher one the second, shown as "s(".
        // If channels 0, 1 and 2 all name pair 1 but channel 2 has no inputs, 0 and 1 still form
        // the pair.
        for (int32_t c = 0; c < in.pairs.count(); ++c)
            if (in.pairs[c] >= 1 && inputs(c))
                members.findOrInsert(in.pairs[c] - 1)->value.add(c);
        for (const auto* node = members.begin(); node; node = members.next(node)) {
            if (node->value.count() != 2)
                continue;
            sides.findOrInsert(node->value[0])->value = PairSide{node->key, false};
            sides.findOrInsert(node->value[1])->value = PairSide{node->key, true};
        }
    }

    // Sidechain sources.
    CIntMap<int32_t> sidechainOf;
    if (in.hasSidechain)
        for (int32_t c = 0; c < in.sidechain.count(); ++c)
            if (in.sidechain[c] >= 0 && in.sidechain[c] != c && inputs(c))
                sidechainOf.findOrInsert(c)->value = in.sidechain[c];

    auto inShownGroup = [&](int32_t g) { return g == in.currentGroup || in.showAllGroups; };

    if (in.mode == kActiveGroupPerChannel) {
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t g = in.grouping[c];
            const bool shown = !isMuted(c) && inShownGroup(g) && inputs(c);
            // Every channel gets an entry, -1 when it is not shown, so the position in the list
            // stays the channel index.
            out.add(new CString(CString::fromInt(shown ? g : -1)));
        }
        return;
    }

    const bool listsGroups = in.mode == kActiveGroups || in.mode == kActiveGroupsWithChannels;
    CIntMap<int32_t> groupCounts;
    for (int32_t c = 0; c < channels; ++c) {
        if (isMuted(c))
            continue;
        const int32_t g = in.grouping[c];
        // The group is entered before the channel is known to have inputs. A group whose channels
        // have none therefore stays at 0, which kActiveGroups lists and kActiveGroupsWithChannels
        // leaves out.
        if (listsGroups)
            groupCounts.findOrInsert(g);
        else if (!inShownGroup(g))
            continue;

        CString label;
        bool joinedSeveral = false;
        // Both members show the inputs of the whole pair: with L on one and R on the other, the
        // labels are "m(L & R)" and "s(L & R)".
        if (const auto* side = sides.find(c)) {
            const CArray<int32_t>& pair = members.find(side->value.pair)->value;
            label = side->value.isSecond ? "s(" : "m(";
            joinInputNames(inputs(pair[0]), names, label);
            label.append(" & ");
            joinInputNames(inputs(pair[1]), names, label);
            label.append(")");
        } else {
            const CArray<int32_t>* own = inputs(c);
            joinInputNames(own, names, label);
            joinedSeveral = own && own->count() > 1;
            // This mode adds one entry per input instead of the joined label, so the switch below
            // has nothing to add for it.
            if (in.mode == kActiveChannelNames && own)
                for (int32_t i = 0; i < own->count(); ++i)
                    out.add(new CString(*names[(*own)[i]]));
        }
        // Only a channel without inputs has an empty label here, since missing input names were
        // already replaced by "?".
        if (label.isEmpty())
            continue;

        switch (in.mode) {
        case kFull: {
            // Channel 1 with inputs L and R and a sidechain from channel 0 with input K becomes
            // "(L+R):sc(K)[SUP]B[/SUP]". A pair label brings its own brackets, so joinedSeveral
            // stays false for it. A source without inputs adds no sidechain part.
            CString* text = out.add(new CString());
            if (joinedSeveral) {
                *text = "(";
                text->append(label);
                text->append(")");
            } else {
                *text = label;
            }
            if (const auto* source = sidechainOf.find(c)) {
                if (const CArray<int32_t>* sourceInputs = inputs(source->value)) {
                    text->append(":sc(");
                    joinInputNames(sourceInputs, names, *text);
                    text->append(")");
                }
            }
            text->append("[SUP]");
            text->append(channelLetter(c));
            text->append("[/SUP]");
            break;
        }
        case kActiveChannels: out.add(new CString(channelLetter(c))); break;
        case kActiveGroupsWithChannels: ++groupCounts.findOrInsert(g)->value; break;
        default: break;
        }
    }
    if (!listsGroups)
        return;

    for (const auto* node = groupCounts.begin(); node; node = groupCounts.next(node)) {
        const int32_t g = node->key;
        if (in.mode == kActiveGroupsWithChannels && node->value == 0)
            continue;
        CString text = nameOrUnknown(in.groupNames, g, scratch);
        // The map gives an index into colorTexts; a group without an entry, or with an index
        // outside the list, keeps its plain name.
        if (const auto* colorNode = in.colorTexts.isEmpty() ? nullptr : in.groupColors.find(g)) {
            const int32_t color = colorNode->value;
            if (color >= 0 && color < in.colorTexts.count() && in.colorTexts[color]) {
                CString prefixed = *in.colorTexts[color];
                prefixed.append(" ");
                prefixed.append(text);
                text = prefixed;
            }
        }
        text.append(";");
        // The number after the semicolon counts from 1, as CParamGroupSelector::parseGroupSuffix
        // expects: group 2 named Bass becomes "Bass;3" and is parsed back to 2. The largest group
        // number is kept as it is, because adding 1 would overflow.
        text.append(CString::fromInt(int32_t(int64_t(g) + 1 > INT32_MAX ? INT32_MAX : g + 1)));
        if (g == in.currentGroup)
            text = stripNotAvailableMarker(text, false);
        out.add(new CString(text));
    }
}

} // namespace zyn
