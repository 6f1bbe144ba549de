// Fuzzes the preset, bank and list ("alst") readers (also the preset
// managers' reading of a whole list of user banks) and the master
// registry's activatePreset and activateBank on a live instance.
//
// The first byte selects what the rest is:
//   bits 0-2, modulo 5: 0 a preset stream, 1 a bank stream, 2 a list item's
//   content (a count, then a bank), 3 a compressed bank record (the factory
//   bank's file), 4 a compressed list record (an embedded list item);
//   bit 3: activation as host state; bit 4: a preset goes to one group,
//   bits 5-7 naming it.
// A stream that reads must write a record that reads back, and stays the
// same from its second write on. After an activation the instance runs one
// block, as a host's next process call: that is where the changes go to the
// processes and where the instance lets go of them. Then the instance is put
// back as the input found it (CFuzzInstanceState).

#include "Tests/Fuzz/CFuzzInstance.h"
#include "Tests/Fuzz/CFuzzInstanceState.h"

#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CApplicationData.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CResourceMap.h"
#include "UI/CPresetUserBanks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zyn::fuzz {
namespace {

enum : uint8_t { kPreset = 0, kBank = 1, kList = 2, kBankRecord = 3, kListRecord = 4 };
constexpr uint8_t kHostState = 8;
constexpr uint8_t kOneGroup = 16;

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "preset fuzz: %s\n", what);
    std::abort();
}

template <class T>
CMemoryBlock written(const T& value)
{
    CMemoryWriteBuffer out;
    if (CError* e = value.write(out)) {
        delete e;
        fault("a record that read does not write");
    }
    CMemoryBlock block;
    out.getData(block, true);
    return block;
}

template <class T>
CMemoryBlock rewritten(const CMemoryBlock& record)
{
    CMemoryReader in(record.data(), record.size());
    T again;
    if (CError* e = again.read(in)) {
        delete e;
        fault("a written record does not read back");
    }
    return written(again);
}

// What reads writes a record that reads back. The stream strings decode
// leniently (a malformed sequence reads as one character, which a write may
// spell otherwise), so the first write may differ from the input; from then
// on the record must stay the same.
template <class T>
void checkRoundTrip(const T& value)
{
    const CMemoryBlock second = rewritten<T>(written(value));
    const CMemoryBlock third = rewritten<T>(second);
    if (second.size() != third.size() || (second.size() && std::memcmp(second.data(), third.data(), size_t(second.size()))))
        fault("a record changes across a write and a read");
}

void readBank(CInputStream& in, bool list)
{
    if (list) {
        int32_t count = 0;
        if (CError* e = in.readInt(count)) {
            delete e;
            return;
        }
    }
    CAudioPresetBank bank;
    if (CError* e = bank.read(in)) {
        delete e;
        return;
    }
    checkRoundTrip(bank);
}

// A list item's content as the preset managers read it: the whole list,
// which must write back and then stay the same.
void readUserBanks(const uint8_t* data, int32_t size)
{
    CMemoryBlock content;
    content.set(data, size);
    CPtrArray<CAudioPresetBank> banks;
    if (CError* e = CPresetUserBanks::parse(content, banks)) {
        delete e;
        return;
    }
    CMemoryBlock second;
    CMemoryBlock third;
    CPtrArray<CAudioPresetBank> again;
    CError* e = CPresetUserBanks::serialise(banks, second);
    if (!e)
        e = CPresetUserBanks::parse(second, again);
    if (!e)
        e = CPresetUserBanks::serialise(again, third);
    if (e) {
        delete e;
        fault("a bank list that read does not write and read back");
    }
    CPtrArray<CAudioPresetBank> last;
    CMemoryBlock fourth;
    e = CPresetUserBanks::parse(third, last);
    if (!e)
        e = CPresetUserBanks::serialise(last, fourth);
    delete e;
    if (third.size() != fourth.size() || (third.size() && std::memcmp(third.data(), fourth.data(), size_t(third.size()))))
        fault("a bank list changes across a write and a read");
}

bool uncompress(CInputStream& in, uint32_t tag, CMemoryBlock& content)
{
    if (CError* e = in.readCompressedData(content, tag)) {
        delete e;
        return false;
    }
    return true;
}

CFuzzBaseline& baseline()
{
    static CFuzzBaseline kept(fuzzInstance());
    return kept;
}

void run(const uint8_t* data, int32_t size)
{
    CAudioWrapperVST& instance = fuzzInstance();
    CAudioParamRegistry* registry = instance.paramRegistry();
    const uint8_t selector = data[0];
    const bool hostState = selector & kHostState;
    const int32_t group = selector & kOneGroup ? (selector >> 5) % instance.groupCount() : -1;
    CMemoryReader in(data + 1, size - 1);
    switch ((selector & 7) % 5) {
    case kPreset: {
        CAudioPreset preset;
        CError* e = preset.read(in);
        if (!e)
            checkRoundTrip(preset);
        delete e;
        CMemoryReader again(data + 1, size - 1);
        delete registry->activatePreset(again, hostState, group);
        processSilence(instance, 1);
        baseline().reset("preset");
        break;
    }
    case kBank: {
        readBank(in, false);
        CMemoryReader again(data + 1, size - 1);
        delete registry->activateBank(again, hostState);
        processSilence(instance, 1);
        baseline().reset("preset");
        break;
    }
    case kList:
        readBank(in, true);
        readUserBanks(data + 1, size - 1);
        break;
    case kBankRecord:
    case kListRecord: {
        const bool list = (selector & 7) % 5 == kListRecord;
        CMemoryBlock content;
        if (!uncompress(in, list ? CApplicationData::kTypeList : CAudioPresetBank::kRecordTag, content))
            break;
        CMemoryReader inner(content.data(), content.size());
        readBank(inner, list);
        if (list)
            readUserBanks(content.data(), content.size());
        break;
    }
    }
}

// A compressed record of the embedded resources, and its content.
void resourceSeeds(const char* resource, uint32_t tag, uint8_t recordMode, uint8_t contentMode, const char* name)
{
    CResourceMap::SPayload payload;
    if (!CResourceMap::find(CString(resource), payload))
        fault("a seed resource is missing");
    writeSeed(std::string(name) + "-record", withSelector(recordMode, payload.data, payload.size));
    CMemoryReader in(payload.data, payload.size);
    CMemoryBlock content;
    if (!uncompress(in, tag, content))
        fault("a seed resource does not read");
    writeSeed(std::string(name) + "-content", withSelector(contentMode, content.data(), content.size()));
}

void writeSeeds()
{
    CAudioWrapperVST& instance = fuzzInstance();
    resourceSeeds("FactoryROM.cbf", CAudioPresetBank::kRecordTag, kBankRecord, kBank, "factory-bank");
    resourceSeeds("AppDataGlobal_routing-presets", CApplicationData::kTypeList, kListRecord, kList,
                  "routing-presets");
    // Each factory preset alone, in both activation forms.
    CAudioPresetBank factory;
    if (CError* e = factory.readEmbedded(CString("FactoryROM.cbf")))
        failStartup(e, "reading the factory bank");
    for (int32_t i = 0; i < factory.count(); ++i) {
        const CMemoryBlock preset = written(*factory.preset(i));
        const uint8_t selector = i % 2 ? uint8_t(kPreset | kHostState) : uint8_t(kPreset | kOneGroup | (i << 5));
        writeSeed("factory-preset-" + std::to_string(i), withSelector(selector, preset.data(), preset.size()));
    }
    // The live state as the registry hands it to a host.
    CMemoryWriteBuffer out;
    if (CError* e = instance.paramRegistry()->acquirePreset(false, -1, -1, out))
        failStartup(e, "acquiring the live preset");
    CMemoryBlock live;
    out.getData(live, true);
    writeSeed("live-preset", withSelector(kPreset | kHostState, live.data(), live.size()));
    // What the preset manager stores and writes: a list of user banks (the
    // factory bank and one of the live preset), and a bank file of them.
    CPtrArray<CAudioPresetBank> userBanks;
    userBanks.add(new CAudioPresetBank())->assign(factory);
    CAudioPresetBank* mine = userBanks.add(new CAudioPresetBank());
    mine->setName(CString("Mine"));
    CMemoryReader liveIn(live.data(), live.size());
    if (CError* e = mine->addPreset()->read(liveIn))
        failStartup(e, "reading the live preset");
    CMemoryBlock list;
    if (CError* e = CPresetUserBanks::serialise(userBanks, list))
        failStartup(e, "writing the user banks");
    writeSeed("user-banks", withSelector(kList, list.data(), list.size()));
    CMemoryWriteBuffer bankFile;
    if (CError* e = bankFile.writeCompressedData(written(*mine), CAudioPresetBank::kRecordTag))
        failStartup(e, "writing a bank file");
    CMemoryBlock bankRecord;
    bankFile.getData(bankRecord, true);
    writeSeed("user-bank-file", withSelector(kBankRecord, bankRecord.data(), bankRecord.size()));
}

} // namespace
} // namespace zyn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zyn::fuzz::fuzzInstance();
    if (zyn::fuzz::seedFolder()) {
        zyn::fuzz::writeSeeds();
        std::exit(0);
    }
    zyn::fuzz::baseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    zyn::fuzz::run(data, int32_t(size));
    return 0;
}
