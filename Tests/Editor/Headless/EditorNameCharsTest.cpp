// Bank and preset names in the shipped preset manager windows, with the
// instance's audio side: every name field takes the letters and punctuation
// the editor's fonts draw, typed key by key or pasted, and keeps them through
// the user banks' store and the instance's bank chunk. What the text engine
// would read as mark-up is not taken, and neither is a character no font
// draws.

#include "Tests/Editor/Headless/CHeadlessEditorTest.h"
#include "Tests/Support/Instance/CStoreItems.h"

#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Other/CFont.h"
#include "Platform/CAppDataFolders.h"
#include "Platform/CClipboard.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CVirtualKey.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/CWindowTimer.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "UI/CPresetUserBanks.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIClock.h"
#include "UI/CValueList.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CPresetManager.h"
#include "UI/Resources/CFontObject.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zyn {
namespace {

const char16_t* const kNamesHostClass = u"ZynEditorNameCharsHostWindow";

// Text as the tests write it (UTF-8) and as the program holds it.
CString nameTextOf(const std::string& utf8)
{
    CString text;
    text.assignUtf8(utf8.c_str());
    return text;
}
std::u16string nameUnitsOf(const std::string& utf8)
{
    const CString text = nameTextOf(utf8);
    std::u16string units;
    for (int32_t i = 0; i < text.length(); ++i)
        units.push_back(char16_t(text.at(i)));
    return units;
}
std::string nameUtf8Of(const CString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i) {
        const uint32_t unit = text.at(i);
        if (unit < 0x80) {
            out += char(unit);
        } else if (unit < 0x800) {
            out += char(0xC0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3F));
        } else {
            out += char(0xE0 | (unit >> 12));
            out += char(0x80 | ((unit >> 6) & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        }
    }
    return out;
}
// The shown part of a registry name: after its first ':'.
std::string nameShownPart(const CString& fullName)
{
    return nameUtf8Of(CPresetUserBanks::shownName(fullName));
}

// The key of the US layout that types a printable ASCII character, and
// whether Shift is held for it; false for any other character.
bool usKeyForUnit(char16_t unit, uint32_t& key, bool& shift)
{
    shift = false;
    if ((unit >= u'0' && unit <= u'9') || unit == u' ') {
        key = unit == u' ' ? CVirtualKey::kSpace : uint32_t(unit);
        return true;
    }
    if (unit >= u'a' && unit <= u'z') {
        key = uint32_t(unit - u'a' + u'A');
        return true;
    }
    if (unit >= u'A' && unit <= u'Z') {
        key = uint32_t(unit);
        shift = true;
        return true;
    }
    const std::u16string shiftedDigits = u")!@#$%^&*(";
    if (const size_t digit = shiftedDigits.find(unit); digit != std::u16string::npos) {
        key = uint32_t(u'0' + digit);
        shift = true;
        return true;
    }
    struct Oem
    {
        uint32_t key;
        char16_t plain;
        char16_t shifted;
    };
    const Oem keys[] = {
        {CVirtualKey::kOem1, u';', u':'},      {CVirtualKey::kOemPlus, u'=', u'+'},
        {CVirtualKey::kOemComma, u',', u'<'},  {CVirtualKey::kOemMinus, u'-', u'_'},
        {CVirtualKey::kOemPeriod, u'.', u'>'}, {CVirtualKey::kOem2, u'/', u'?'},
        {CVirtualKey::kOem3, u'`', u'~'},      {CVirtualKey::kOem4, u'[', u'{'},
        {CVirtualKey::kOem5, u'\\', u'|'},     {CVirtualKey::kOem6, u']', u'}'},
        {CVirtualKey::kOem7, u'\'', u'"'},
    };
    for (const Oem& oem : keys)
        if (unit == oem.plain || unit == oem.shifted) {
            key = oem.key;
            shift = unit == oem.shifted;
            return true;
        }
    return false;
}

// Every character some font of the shared tree draws.
std::set<uint32_t> charactersTheFontsDraw()
{
    std::set<uint32_t> codes;
    const CObject* fonts = CObject::sharedObject()->findObject(CString("font"));
    EXPECT_NE(fonts, nullptr);
    for (int32_t i = 0; fonts && i < fonts->getChildCount(); ++i) {
        const auto* object = dynamic_cast<const CFontObject*>(fonts->getChild(i));
        for (int32_t style = 0; object && style < CFontObject::kStyleCount; ++style) {
            const CFont* font = object->font(style);
            for (int32_t code = 32; font && code < font->imageCount(); ++code)
                if (const CImage* glyph = font->image(code); glyph && glyph->layerCount() > 0)
                    codes.insert(uint32_t(code));
        }
    }
    return codes;
}

class EditorNameCharsTest : public CHeadlessEditorTest
{
protected:
    void SetUp() override
    {
        seedStores();
        ASSERT_NO_FATAL_FAILURE(openHostWindow(kNamesHostClass, 100, 50));
        ASSERT_NE(openMainWindow(), nullptr);
        settle();
        // Lists keep a new selection in view for a while of the interface
        // clock: it stands still, so rows stay where they were read.
        CUIClock::hold(CUIClock::now());
        CClipboard::setText(u"", 0);
    }
    void TearDown() override
    {
        CUIClock::release();
        closeHostWindow();
        m_restored.reset();
        // The next test finds the stores as shipped.
        test::CStoreItems::write(CLocalData::instance(), "shared-banks", CMemoryBlock());
        test::CStoreItems::forgetRoutingPresets();
    }

    // The product's user bank "Mine" with "First" and "Second"; the routing
    // presets' one bank with "First" and "Second".
    static void seedStores()
    {
        const auto seed = [](CApplicationData& store, const char* item, const char* bankName, const char* id) {
            CAudioPresetBank bank;
            bank.setName(CString(bankName));
            for (const char* name : {"First", "Second"})
                bank.insertPreset(bank.count())->setName(CString((std::string(id) + ":" + name).c_str()));
            CMemoryWriteBuffer out;
            EXPECT_EQ(takeMessage(out.writeInt(1u)), "");
            EXPECT_EQ(takeMessage(bank.write(out)), "");
            CMemoryBlock bytes;
            out.getData(bytes, true);
            test::CStoreItems::write(store, item, bytes);
        };
        seed(CLocalData::instance(), "shared-banks", "Mine", "168a");
        seed(CGlobalData::instance(), "routing-presets", "", "ZYIO");
    }

    // --- the name fields --------------------------------------------------

    enum class EField {
        kUserBank,      // the product's manager: the name of user bank "Mine"
        kUserPreset,    // the product's manager: a preset of "Mine"
        kSessionPreset, // the product's manager: the host's current program
        kRoutingPreset, // the routing presets window: a routing preset
    };
    static const char* fieldName(EField field)
    {
        switch (field) {
        case EField::kUserBank: return "user bank";
        case EField::kUserPreset: return "user preset";
        case EField::kSessionPreset: return "session preset";
        case EField::kRoutingPreset: return "routing preset";
        }
        return "";
    }

    // The manager window that shows the field, opened as a user opens it,
    // the field's row selected.
    CPresetManager* openField(EField field)
    {
        if (field == EField::kRoutingPreset) {
            CWindowRenderer* routing = openFrom(main, std::string(kMainButtonRow).substr(14) + ".routing");
            m_managerWindow = routing ? openFrom(routing, ".body.buttons.presets") : nullptr;
        } else {
            m_managerWindow = openFrom(main, std::string(kMainButtonRow).substr(14) + ".presets");
        }
        auto* manager = m_managerWindow ? dynamic_cast<CPresetManager*>(m_managerWindow->contentView()) : nullptr;
        if (!manager)
            return nullptr;
        if (field != EField::kRoutingPreset)
            clickRow(manager->bankList(), field == EField::kSessionPreset ? CPresetUserBanks::kSessionBank
                                                                          : CPresetUserBanks::kFirstUserBank);
        if (field != EField::kUserBank)
            clickRow(manager->presetList(), 0);
        return manager;
    }
    static CTextView* listOf(CPresetManager* manager, EField field)
    {
        return field == EField::kUserBank ? manager->bankList() : manager->presetList();
    }
    void clickRow(CTextView* list, int32_t row)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->wrapper()->paragraphCount());
        const CTextParagraph& paragraph = list->wrapper()->getParagraph(row);
        const double y = paragraph.y + paragraph.height / 2;
        mouseAt(CWindowMessageId::kMouseMove, m_managerWindow, list, 12, y);
        mouseAt(CWindowMessageId::kLButtonDown, m_managerWindow, list, 12, y);
        mouseAt(CWindowMessageId::kLButtonUp, m_managerWindow, list, 12, y);
        CMessageQueue::pump();
        settle();
    }
    // A click on the selected row, and a while, open its name's box (the
    // first click after a box closed opens none, so the user clicks twice).
    CTextView* openNameBox(CTextView* list)
    {
        const int32_t row = list->wrapper()->selectedParagraph();
        EXPECT_GE(row, 0);
        clickRow(list, row);
        clickRow(list, row);
        CWindowTimer::advanceTestClock(600);
        CMessageQueue::pump();
        settle();
        return editBoxOf(list);
    }

    // The text typed key by key: a character of the US keyboard with its
    // keys, any other one as the window raises the key of a layout that has
    // it (the character as the key's code, no modifier held).
    void typeUnits(const std::u16string& units)
    {
        for (const char16_t unit : units) {
            uint32_t key = 0;
            bool shift = false;
            if (usKeyForUnit(unit, key, shift)) {
                if (shift)
                    CHeadlessDesktop::key(CVirtualKey::kShift, true);
                CHeadlessDesktop::key(key, true);
                CHeadlessDesktop::key(key, false);
                if (shift)
                    CHeadlessDesktop::key(CVirtualKey::kShift, false);
                CMessageQueue::pump();
                continue;
            }
            for (const char* event : {"key-press", "key-release"}) {
                CAttrMap keyEvent;
                keyEvent.setInt("is-alt", 0);
                keyEvent.setInt("is-ctrl", 0);
                keyEvent.setInt("is-shift", 0);
                keyEvent.setInt("keycode", int32_t(unit));
                EXPECT_EQ(takeMessage(m_managerWindow->runEvent(event, keyEvent)), "");
            }
        }
    }
    // The text put on the clipboard by another program and pasted with
    // Ctrl+V.
    static void pasteUnits(const std::u16string& units)
    {
        ASSERT_TRUE(CClipboard::setText(units.data(), uint32_t(units.size())));
        CHeadlessDesktop::key(CVirtualKey::kControl, true);
        CHeadlessDesktop::key('V', true);
        CHeadlessDesktop::key('V', false);
        CHeadlessDesktop::key(CVirtualKey::kControl, false);
        CMessageQueue::pump();
    }

    // The name of the field as the list shows it.
    static std::string shownName(CPresetManager* manager, EField field)
    {
        CTextView* list = listOf(manager, field);
        const int32_t row = list->wrapper()->selectedParagraph();
        CValueList* values = list->valueList().get();
        if (!values || row < 0 || row >= values->values().count())
            return "<no row>";
        return nameUtf8Of(*values->values()[row]);
    }
    // The name of the field as its store holds it, read again from the
    // store's file; for the session preset, as the instance holds it.
    std::string heldName(EField field) const
    {
        if (field == EField::kSessionPreset) {
            CAudioParamRegistry* registry = masterRegistry(instance->audioRoot);
            return registry ? nameShownPart(registry->getProgramName(registry->getCurrentProgram())) : "<none>";
        }
        const bool routing = field == EField::kRoutingPreset;
        CApplicationData& store = routing ? static_cast<CApplicationData&>(CGlobalData::instance())
                                          : static_cast<CApplicationData&>(CLocalData::instance());
        CMemoryBlock bytes;
        store.read(CString(routing ? "routing-presets" : "shared-banks"), bytes, CApplicationData::kTypeList, true);
        CPtrArray<CAudioPresetBank> banks;
        EXPECT_EQ(takeMessage(CPresetUserBanks::parse(bytes, banks)), "");
        if (banks.isEmpty())
            return "<no bank>";
        if (field == EField::kUserBank)
            return nameUtf8Of(banks[0]->name());
        if (banks[0]->count() < 1)
            return "<no preset>";
        const CString& name = banks[0]->preset(0)->name();
        EXPECT_EQ(narrowText(name).substr(0, 5), routing ? "ZYIO:" : "168a:") << "the id part stays";
        return nameShownPart(name);
    }
    static CAudioParamRegistry* masterRegistry(CObject* audioRoot)
    {
        return dynamic_cast<CAudioParamRegistry*>(audioRoot->findObject(CString("plugin.param-registry")));
    }
    // The name of the current program in a new instance given this
    // instance's state as the host's bank chunk carries it: the session bank
    // as the chunk's writer captures it, with the program it is on, read and
    // activated as the chunk's reader does. (The wrapper, which frames it in
    // a compressed record, needs the library started as the module starts
    // it, which this program does not.)
    std::string nameThroughTheChunk()
    {
        CAudioParamRegistry* from = masterRegistry(instance->audioRoot);
        if (!from)
            return "<none>";
        CMemoryWriteBuffer out;
        int32_t program = -1;
        {
            CCriticalSectionLock hold(from->lock());
            EXPECT_EQ(takeMessage(from->acquireBank(false, out)), "");
            program = from->getCurrentProgram();
        }
        CMemoryBlock chunk;
        out.getData(chunk, true);
        if (!m_restored) {
            m_restored = std::make_unique<CEditorAudioSide>();
            EXPECT_EQ(takeMessage(m_restored->open()), "");
        }
        CAudioParamRegistry* into = masterRegistry(m_restored->audioRoot);
        if (!into)
            return "<none>";
        CMemoryReader in(chunk.data(), chunk.size());
        CAudioPresetBank bank;
        EXPECT_EQ(takeMessage(bank.read(in)), "");
        EXPECT_EQ(takeMessage(into->activateBank(bank, true, program)), "");
        return nameShownPart(into->getProgramName(into->getCurrentProgram()));
    }

    void closeManager()
    {
        ASSERT_NE(m_managerWindow, nullptr);
        ASSERT_EQ(takeMessage(windowData()->closeWindowTree(m_managerWindow)), "");
        settle();
        while (windowData()->openWindows().count() > 1) {
            ASSERT_EQ(takeMessage(windowData()->closeWindowTree(lastWindow())), "");
            settle();
        }
        m_managerWindow = nullptr;
    }

    // The instance a host restores the chunk into.
    std::unique_ptr<CEditorAudioSide> m_restored;
    CWindowRenderer* m_managerWindow = nullptr;
};

// Each name field of both manager windows takes a name typed key by key or
// pasted with the keys: letters and punctuation the fonts draw stay, Č (no
// font draws it) and the mark-up opener '[' are left out, so a typed or
// pasted "[BR]" breaks no line. The name is what the list shows, what the
// store's file holds, and for the host's program what a new instance holds
// after the bank chunk.
TEST_F(EditorNameCharsTest, EveryNameFieldKeepsTheDrawnCharactersTypedOrPasted)
{
    struct Text
    {
        const char* entered;
        const char* kept;
    };
    const Text texts[] = {
        {"AÇČŠŽÜB", "AÇŠŽÜB"},          {"Kick & Snare", "Kick & Snare"},
        {"Œœ Ÿ Łł", "Œœ Ÿ Łł"},         {"Q\"<>\\]`{|}", "Q\"<>\\]`{|}"},
        {"ÐÞðþ ¡¿ ªº·", "ÐÞðþ ¡¿ ªº·"}, {"Ωμπ ƒı ΓΘΣΦ", "Ωμπ ƒı ΓΘΣΦ"},
        {"a[BR]b [B]c", "aBR]b B]c"},
    };
    for (const EField field :
         {EField::kUserBank, EField::kUserPreset, EField::kSessionPreset, EField::kRoutingPreset}) {
        SCOPED_TRACE(fieldName(field));
        CPresetManager* manager = openField(field);
        ASSERT_NE(manager, nullptr);
        CTextView* list = listOf(manager, field);
        std::string current = shownName(manager, field);
        for (const bool typed : {true, false}) {
            for (const Text& text : texts) {
                SCOPED_TRACE(std::string(typed ? "typed " : "pasted ") + text.entered);
                CTextView* box = openNameBox(list);
                ASSERT_NE(box, nullptr) << "the name's box opened";
                EXPECT_EQ(nameUtf8Of(box->wrapper()->getParagraph(0).text), current) << "the box opens on the name";
                for (int32_t i = 0; i < 32; ++i)
                    pressKey(CVirtualKey::kBack);
                if (typed)
                    typeUnits(nameUnitsOf(text.entered));
                else
                    pasteUnits(nameUnitsOf(text.entered));
                pressKey(CVirtualKey::kReturn);
                settle();
                EXPECT_EQ(shownName(manager, field), text.kept);
                EXPECT_EQ(heldName(field), text.kept);
                if (field == EField::kSessionPreset) {
                    EXPECT_EQ(nameThroughTheChunk(), text.kept);
                }
                current = shownName(manager, field);
            }
        }
        writeOpenWindows(std::string("names-") + fieldName(field));
        // Opened again, the window reads the stored names afresh.
        ASSERT_NO_FATAL_FAILURE(closeManager());
        manager = openField(field);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(shownName(manager, field), texts[std::size(texts) - 1].kept);
        ASSERT_NO_FATAL_FAILURE(closeManager());
    }
}

// The boxes of both windows take every character some font draws, but the
// mark-up opener '[' and the two symbols that are neither letter nor
// punctuation (the ogonek and the increment sign), and nothing else.
TEST_F(EditorNameCharsTest, TheNameBoxesTakeTheLettersAndPunctuationTheFontsDraw)
{
    const std::set<uint32_t> drawn = charactersTheFontsDraw();
    ASSERT_TRUE(drawn.count(u'A') && drawn.count(0x160) && drawn.count(0x2206)) << "the fonts are loaded";
    ASSERT_FALSE(drawn.count(0x10C)) << "Č is drawn by no font";
    const std::set<uint32_t> leftOut = {u'[', 0x2DB, 0x2206};
    for (const EField field : {EField::kUserBank, EField::kUserPreset, EField::kRoutingPreset}) {
        SCOPED_TRACE(fieldName(field));
        CPresetManager* manager = openField(field);
        ASSERT_NE(manager, nullptr);
        CTextView* box = openNameBox(listOf(manager, field));
        ASSERT_NE(box, nullptr);
        std::vector<uint32_t> wrong;
        for (uint32_t code = 0; code < 0x10000; ++code) {
            const bool wanted = drawn.count(code) && !leftOut.count(code);
            if (box->wrapper()->isAccepted(int32_t(code)) != wanted)
                wrong.push_back(code);
        }
        EXPECT_EQ(wrong, std::vector<uint32_t>{}) << "characters taken or refused against the fonts";
        pressKey(CVirtualKey::kEscape);
        settle();
        ASSERT_NO_FATAL_FAILURE(closeManager());
    }
}

} // namespace
} // namespace zyn
