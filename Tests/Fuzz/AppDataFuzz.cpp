// Fuzzes the application-data items an instance reads from the user's
// settings folder: the settings kept as texts (the display scale, the
// oversampling level, the channel and lock switches, the meter times and the
// other settings mirrored in parameters), the stored default preset and the
// controller map. The stores are redirected into a folder of the build tree.
//
// One warm instance serves every input. Each item the input names is written
// as its file and read back by its store, as start-up reads it (a record that
// does not read counts as absent). Then the readers take the values: the
// settings mirrored in parameters as the instance takes a setting another
// instance saved; the controller map as start-up reads it, by a fresh table
// in the instance's tree; the display scale, the texts and the default
// preset with the readers start-up runs on them. The instance's output must
// stay finite, the scale in range and every parameter text readable. After
// the input every named item is stored empty again (absent to every reader)
// and the instance is put back as the input found it, which is checked
// (CFuzzInstanceState).
//
// The input is a sequence of entries: a selector byte (bits 0-3 the item,
// bits 4-5 the form), a 16-bit length and that many bytes. Form 0 is the
// item's file itself; form 1 the item's content, which this target packs
// into the file's record; form 2 a text, packed as the stream string of a
// text item (other items take it as content). The last entry of an item
// counts; an item no entry names is left as it was.

#include "Tests/Fuzz/CFuzzInstance.h"
#include "Tests/Fuzz/CFuzzInstanceState.h"
#include "Tests/Fuzz/CFuzzReader.h"
#include "Tests/Platform/CTestTempRoot.h"

#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/VST/VstAbi.h"
#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Platform/CAppDataFolders.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace zyn::fuzz {
namespace {

// How the instance reads an item.
enum class Reader : uint8_t {
    kScale,         // the display scale, read when the library starts
    kText,          // a text the wrapper reads when it starts
    kParam,         // a setting mirrored in a parameter, followed while it runs
    kDefaultPreset, // the default preset, read when the registry starts
    kControllers,   // the controller map, read when the table starts
};

struct Item
{
    const char* name;
    bool vendorWide; // in the store the maker's plug-ins share
    uint32_t type;
    Reader reader;
    const char* param; // the parameter of a kParam item
};

constexpr Item kItems[] = {
    {"ui-scale", false, CApplicationData::kTypeString, Reader::kScale, nullptr},
    {"oversampling-level", true, CApplicationData::kTypeString, Reader::kText, nullptr},
    {"force-2ch", true, CApplicationData::kTypeString, Reader::kText, nullptr},
    {"vst-func-sync", true, CApplicationData::kTypeString, Reader::kText, nullptr},
    {"lp-oversampling-enable", false, CApplicationData::kTypeString, Reader::kParam,
     "plugin.modMain.lp-oversampling-enable"},
    {"integration-time", false, CApplicationData::kTypeString, Reader::kParam, "plugin.modMain.meter-rmstime"},
    {"release-time", false, CApplicationData::kTypeString, Reader::kParam, "plugin.modMain.meter-releasetime"},
    {"peak-level-hold-time", false, CApplicationData::kTypeString, Reader::kParam, "plugin.modMain.meter-peaktime"},
    {"denorm-enable", true, CApplicationData::kTypeString, Reader::kParam, "plugin.modMain.denorm-enable"},
    {"default-preset", false, CApplicationData::kTypePreset, Reader::kDefaultPreset, nullptr},
    {"ccmap", false, CApplicationData::kTypeData, Reader::kControllers, nullptr},
};
constexpr size_t kItemCount = sizeof kItems / sizeof *kItems;

enum : uint8_t { kFile = 0, kContent = 1, kText = 2 };

constexpr int32_t kBlockFrames = 64;

// The originator of this target's writes: any reader's own writes are told
// apart from it.
const int kWriter = 0;

[[noreturn]] void fault(const std::string& what)
{
    std::fprintf(stderr, "app-data fuzz: %s\n", what.c_str());
    std::abort();
}

CApplicationData& storeOf(const Item& item)
{
    return item.vendorWide ? static_cast<CApplicationData&>(CGlobalData::instance())
                           : static_cast<CApplicationData&>(CLocalData::instance());
}

// The temporary folder the stores use, and where each item's file lies in it.
struct Folders
{
    std::filesystem::path root;
    std::filesystem::path files[kItemCount];
};

Folders& folders()
{
    static Folders kept;
    return kept;
}

void removeFolders()
{
    std::error_code ignored;
    std::filesystem::remove_all(folders().root, ignored);
}

const std::string kFolderPrefix = "zyn-fuzz-appdata-";

// A run that stopped on a finding ends without its exit handlers and leaves
// its folder behind: the next run removes the folders of runs that have
// ended (each is named after its process).
void removeLeftFolders()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(test::tempRoot(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + kFolderPrefix.size(), nullptr, 10);
        if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

// Before the library starts: the stores compute their folders once.
void redirectStores()
{
    Folders& f = folders();
    removeLeftFolders();
    f.root = test::tempRoot() / (kFolderPrefix + std::to_string(getpid()));
    std::filesystem::create_directories(f.root / "user");
    std::filesystem::create_directories(f.root / "common");
    std::atexit(removeFolders);
    CAppDataFolders::setOverride((f.root / "user").generic_u16string().c_str(),
                                 (f.root / "common").generic_u16string().c_str());
}

void storeEmpty(const Item& item)
{
    if (CError* e = storeOf(item).write(CString(item.name), CMemoryBlock(), &kWriter, item.type))
        failStartup(e, "writing an item");
}

// Tells the item's followers that it changed, as the store does after it
// saved the item; they read it from the store.
void announce(const Item& item)
{
    CApplicationData& store = storeOf(item);
    const CString name(item.name);
    CBridgeNotification notification;
    notification.originator = &kWriter;
    notification.channelKey = store.channelKey(&name);
    store.notify(&notification);
}

// Each store writes an item once, empty, which makes its folder: every
// item is absent to its readers from then on. The file is then found by its
// name, wherever the store keeps it.
void findItemFiles()
{
    Folders& f = folders();
    for (size_t i = 0; i < kItemCount; ++i) {
        storeEmpty(kItems[i]);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(f.root / "user"))
            if (entry.path().filename() == kItems[i].name)
                f.files[i] = entry.path();
        if (f.files[i].empty())
            fault(std::string("no file of item ") + kItems[i].name);
    }
}

// A new file in place of the old one, not the old one truncated: the file
// system flushes a file truncated to nothing to the disk before it writes
// it again, which would make every input wait for the disk.
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        fault("cannot write " + path.string());
}

// The item's file as its store writes it, from the content.
std::vector<uint8_t> itemFile(const Item& item, const std::vector<uint8_t>& content)
{
    return storedRecord(item.type, content.data(), content.size());
}

std::vector<uint8_t> streamString(const std::vector<uint8_t>& text)
{
    std::vector<uint8_t> content;
    const uint32_t n = uint32_t(text.size());
    for (int i = 0; i < 4; ++i)
        content.push_back(uint8_t(n >> (8 * i)));
    content.insert(content.end(), text.begin(), text.end());
    return content;
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

std::string textOf(CError* error)
{
    CString text;
    CError::takeText(error, text, true);
    text.narrow();
    return text.chars();
}

// The values of the parameters that mirror settings, as they are now.
std::vector<double> mirroredValues(CAudioWrapperVST& instance)
{
    std::vector<double> values;
    for (const Item& item : kItems) {
        if (item.reader != Reader::kParam)
            continue;
        CAudioParam* param = instance.paramCollector()->findParam(CString(item.param));
        if (!param)
            fault(std::string("no parameter ") + item.param);
        CCriticalSectionLock hold(param->lock());
        const CAudioParamStorage& storage = param->values();
        values.push_back(
            storage.isValid() && storage.groupCount() > 0 && storage.elementCount(0) > 0 ? storage.values(0)[0] : -1.0);
    }
    return values;
}

struct Warm
{
    Warm() : instance(fuzzInstance()), baseline(instance), mirrored(mirroredValues(instance)) {}
    CAudioWrapperVST& instance;
    CFuzzBaseline baseline;
    std::vector<double> mirrored;
};

Warm& warm()
{
    static Warm kept;
    return kept;
}

// The controller map as start-up reads it: a table made in the instance's
// tree, beside the parameters it names, reads the stored item.
void readControllers(CAudioWrapperVST& instance)
{
    CObject* parent = instance.paramCollector()->getParent();
    CAudioCCTable* table = nullptr;
    if (CError* e =
            parent->createChild(table, CString("audio:cctable"), CString("fuzz-cctable"), false, nullptr, nullptr))
        fault(std::string("a controller table did not start: ") + textOf(e));
    for (int32_t controller = -1; controller <= CAudioCCTable::kControllers; ++controller) {
        CAudioParam* param = table->entry(controller);
        if (param && (controller < 0 || controller >= CAudioCCTable::kControllers))
            fault("a controller outside the table names a parameter");
        if (param && instance.paramCollector()->findParam(param->name()) != param)
            fault("a controller names a parameter the instance does not have");
    }
    CObject::destroyTree(table);
}

// The default preset as the registry reads it when it starts: a preset of
// this registry's own, or nothing.
void readDefaultPreset(CAudioWrapperVST& instance, const CMemoryBlock& value)
{
    CMemoryReader in(value.data(), value.size());
    CAudioPreset preset;
    if (CError* e = preset.read(in)) {
        delete e;
        return;
    }
    (void)instance.paramRegistry()->isOwnPreset(preset);
}

void run(const uint8_t* data, size_t size)
{
    Warm& w = warm();
    std::vector<uint8_t> given[kItemCount];
    bool named[kItemCount] = {};
    CFuzzReader in(data, size);
    while (!in.isEmpty()) {
        const uint8_t selector = in.byte();
        const size_t index = (selector & 0x0F) % kItemCount;
        const uint8_t form = (selector >> 4) & 3;
        const std::vector<uint8_t> bytes = in.bytes(in.u16());
        const Item& item = kItems[index];
        if (form == kFile)
            given[index] = bytes;
        else if (form == kText && item.type == CApplicationData::kTypeString)
            given[index] = itemFile(item, streamString(bytes));
        else
            given[index] = itemFile(item, bytes);
        named[index] = true;
    }

    bool controllers = false;
    for (size_t i = 0; i < kItemCount; ++i) {
        if (!named[i])
            continue;
        const Item& item = kItems[i];
        // The file as the input gives it, read back as start-up reads it.
        writeFile(folders().files[i], given[i]);
        CMemoryBlock value;
        storeOf(item).read(CString(item.name), value, item.type, true);
        switch (item.reader) {
        case Reader::kScale: {
            double scale = 0.0;
            readUiScale(scale);
            if (!(scale >= kMinUiScale && scale <= kMaxUiScale))
                fault("display scale " + std::to_string(scale));
            break;
        }
        case Reader::kText: (void)CApplicationData::readString(storeOf(item), CString(item.name), CString()); break;
        case Reader::kParam:
            // As when another instance saved the setting: the parameter
            // follows what the store now holds.
            announce(item);
            break;
        case Reader::kDefaultPreset: readDefaultPreset(w.instance, value); break;
        case Reader::kControllers: controllers = true; break;
        }
    }
    if (controllers)
        readControllers(w.instance);

    AEffect* effect = w.instance.getAeffect();
    if (!impulseBlockIsFinite(effect, kBlockFrames))
        fault("the block's output is not finite");
    for (int32_t i = 0; i < effect->numParams; ++i) {
        char text[kVstMaxParamStrLen];
        dispatch(effect, effGetParamDisplay, i, 0, text);
    }

    // Every named item absent again: an empty record, read by its store.
    for (size_t i = 0; i < kItemCount; ++i) {
        if (!named[i])
            continue;
        const Item& item = kItems[i];
        writeFile(folders().files[i], itemFile(item, {}));
        CMemoryBlock value;
        storeOf(item).read(CString(item.name), value, item.type, true);
        if (!value.isEmpty())
            fault(std::string("an empty record of ") + item.name + " reads as a value");
        if (item.reader == Reader::kParam)
            announce(item);
    }
    w.baseline.reset("app-data");
    if (mirroredValues(w.instance) != w.mirrored)
        fault("the reset leaves a setting's parameter changed");
}

// Seed pieces: one entry of the input.
void putEntry(std::vector<uint8_t>& out, size_t item, uint8_t form, const std::vector<uint8_t>& bytes)
{
    out.push_back(uint8_t(item | form << 4));
    out.push_back(uint8_t(bytes.size()));
    out.push_back(uint8_t(bytes.size() >> 8));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> textBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

size_t itemIndex(const char* name)
{
    for (size_t i = 0; i < kItemCount; ++i)
        if (std::string(kItems[i].name) == name)
            return i;
    fault(std::string("no item ") + name);
}

std::vector<uint8_t> blockBytes(CMemoryWriteBuffer& out)
{
    CMemoryBlock block;
    out.getData(block, true);
    return bytesOf(block);
}

void writeSeeds()
{
    // Texts as a user or another of the maker's plug-ins leaves them.
    const std::pair<const char*, const char*> texts[] = {
        {"ui-scale", "1.5"},     {"oversampling-level", "2"},     {"force-2ch", "true"},
        {"vst-func-sync", "1"},  {"lp-oversampling-enable", "1"}, {"integration-time", "300"},
        {"release-time", "1.5"}, {"peak-level-hold-time", "2"},   {"denorm-enable", "0"},
    };
    std::vector<uint8_t> all;
    for (const auto& [name, text] : texts) {
        std::vector<uint8_t> one;
        putEntry(one, itemIndex(name), kText, textBytes(text));
        writeSeed(std::string("text-") + name, one);
        putEntry(all, itemIndex(name), kText, textBytes(text));
    }
    writeSeed("texts", all);

    // Each factory preset stored as the default preset.
    CAudioPresetBank factory;
    if (CError* e = factory.readEmbedded(CString("FactoryROM.cbf")))
        failStartup(e, "reading the factory bank");
    for (int32_t i = 0; i < factory.count(); ++i) {
        CMemoryWriteBuffer out;
        if (CError* e = factory.preset(i)->write(out))
            failStartup(e, "writing a preset");
        std::vector<uint8_t> one;
        putEntry(one, itemIndex("default-preset"), kContent, blockBytes(out));
        writeSeed("default-preset-" + std::to_string(i), one);
    }

    // Two controllers mapped to the output gain and the first band.
    CMemoryWriteBuffer map;
    CError* e = map.writeInt(uint32_t(2));
    if (!e)
        e = map.writeInt(uint32_t(7));
    if (!e)
        e = map.writeString(CString("plugin.modMain.modOutGain.gain"));
    if (!e)
        e = map.writeInt(uint32_t(16));
    if (!e)
        e = map.writeString(CString("plugin.modMain.modBrisalBSQ.gains"));
    if (e)
        failStartup(e, "writing the controller map");
    std::vector<uint8_t> one;
    putEntry(one, itemIndex("ccmap"), kContent, blockBytes(map));
    writeSeed("ccmap", one);

    // A text item's file as its store writes it, compressed.
    CMemoryWriteBuffer record;
    CMemoryWriteBuffer text;
    e = text.writeString(CString("2"));
    if (!e) {
        CMemoryBlock content;
        text.getData(content, true);
        e = record.writeCompressedData(content, CApplicationData::kTypeString);
    }
    if (e)
        failStartup(e, "writing an item file");
    std::vector<uint8_t> file;
    putEntry(file, itemIndex("oversampling-level"), kFile, blockBytes(record));
    writeSeed("file-oversampling-level", file);
}

} // namespace
} // namespace zyn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zyn::fuzz::redirectStores();
    zyn::fuzz::startLibrary();
    zyn::fuzz::findItemFiles();
    if (zyn::fuzz::seedFolder()) {
        zyn::fuzz::writeSeeds();
        std::exit(0);
    }
    zyn::fuzz::warm();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    zyn::fuzz::run(data, size);
    return 0;
}
