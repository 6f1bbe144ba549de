// Fuzzes the application-data items an instance reads from the user's
// settings folder when it starts: the settings kept as texts (the display
// scale, the oversampling level, the channel and lock switches, the meter
// times and the other settings mirrored in parameters), the stored default
// preset and the controller map. The stores are redirected into a
// temporary folder; each input writes item files there, and a new instance
// is then built, run for a block and closed, as a host does.
//
// The input is a sequence of entries: a selector byte (bits 0-3 the item,
// bits 4-5 the form), a 16-bit length and that many bytes. Form 0 is the
// item's file itself; form 1 the item's content, which this target packs
// into the file's record; form 2 a text, packed as the stream string of a
// text item (other items take it as content). An item no entry names has no
// file. Whatever the files hold, the instance must start, its display scale
// must stay in range and its output must be finite.

#include "Tests/Fuzz/CFuzzInstance.h"
#include "Tests/Fuzz/CFuzzReader.h"

#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/VST/VstAbi.h"
#include "Core/CApplicationData.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Platform/CAppDataFolders.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zyn::fuzz {
namespace {

struct Item
{
    const char* name;
    bool vendorWide; // in the store the maker's plug-ins share
    uint32_t type;
};

constexpr Item kItems[] = {
    {"ui-scale", false, CApplicationData::kTypeString},
    {"oversampling-level", true, CApplicationData::kTypeString},
    {"force-2ch", true, CApplicationData::kTypeString},
    {"vst-func-sync", true, CApplicationData::kTypeString},
    {"lp-oversampling-enable", false, CApplicationData::kTypeString},
    {"integration-time", false, CApplicationData::kTypeString},
    {"release-time", false, CApplicationData::kTypeString},
    {"peak-level-hold-time", false, CApplicationData::kTypeString},
    {"denorm-enable", true, CApplicationData::kTypeString},
    {"default-preset", false, CApplicationData::kTypePreset},
    {"ccmap", false, CApplicationData::kTypeData},
};
constexpr size_t kItemCount = sizeof kItems / sizeof *kItems;

enum : uint8_t { kFile = 0, kContent = 1, kText = 2 };

constexpr int32_t kBlockFrames = 64;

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

// Before the library starts: the stores compute their folders once.
void redirectStores()
{
    Folders& f = folders();
    std::random_device random;
    f.root = std::filesystem::temp_directory_path() / ("zyn-fuzz-appdata-" + std::to_string(random()));
    std::filesystem::create_directories(f.root / "user");
    std::filesystem::create_directories(f.root / "common");
    std::atexit(removeFolders);
    CAppDataFolders::setOverride((f.root / "user").generic_u16string().c_str(),
                                 (f.root / "common").generic_u16string().c_str());
}

// Each store writes an item once, which makes its folder; the file is then
// found by its name, wherever the store keeps it.
void findItemFiles()
{
    Folders& f = folders();
    for (size_t i = 0; i < kItemCount; ++i) {
        if (CError* e = storeOf(kItems[i]).write(CString(kItems[i].name), CMemoryBlock(), nullptr, kItems[i].type))
            failStartup(e, "writing an item");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(f.root / "user"))
            if (entry.path().filename() == kItems[i].name)
                f.files[i] = entry.path();
        if (f.files[i].empty())
            fault(std::string("no file of item ") + kItems[i].name);
    }
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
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

// The stores keep what they read: each item is read again from its place.
// An empty value goes first, so that an item whose file is missing or
// damaged reads as absent rather than as the last input's value.
void placeItems(const std::vector<uint8_t>* files[kItemCount])
{
    for (size_t i = 0; i < kItemCount; ++i) {
        const Item& item = kItems[i];
        const std::filesystem::path& path = folders().files[i];
        CMemoryBlock value;
        writeFile(path, itemFile(item, {}));
        storeOf(item).read(CString(item.name), value, item.type, true);
        if (files[i]) {
            writeFile(path, *files[i]);
        } else {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        storeOf(item).read(CString(item.name), value, item.type, true);
    }
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

void run(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> given[kItemCount];
    const std::vector<uint8_t>* files[kItemCount] = {};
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
        files[index] = &given[index];
    }
    placeItems(files);

    // The module reads the scale once, when the library starts.
    double scale = 0.0;
    readUiScale(scale);
    if (!(scale >= kMinUiScale && scale <= kMaxUiScale))
        fault("display scale " + std::to_string(scale));
    setUiScaleForTests(scale);

    auto* instance = new CAudioWrapperVST(&fuzzHost);
    if (CError* e = instance->init()) {
        CString text;
        CError::takeText(e, text, true);
        text.narrow();
        fault(std::string("the settings stop an instance from starting: ") + text.chars());
    }
    AEffect* effect = instance->getAeffect();
    dispatch(effect, effMainsChanged, 0, 1, nullptr);
    if (!impulseBlockIsFinite(effect, kBlockFrames))
        fault("the block's output is not finite");
    for (int32_t i = 0; i < effect->numParams; ++i) {
        char text[kVstMaxParamStrLen];
        dispatch(effect, effGetParamDisplay, i, 0, text);
    }
    dispatch(effect, effMainsChanged, 0, 0, nullptr);
    dispatch(effect, effClose, 0, 0, nullptr);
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    zyn::fuzz::run(data, size);
    return 0;
}
