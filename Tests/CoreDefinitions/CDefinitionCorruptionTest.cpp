/*
 * Checks that a compiled definition with damaged bytes is refused with a message that names the
 * damage. SetUp takes the good bytes of Small.xml and works out where the nodes begin; each case
 * then edits a copy at a known offset and loads it into a fresh target object. The offsets hold
 * only while Small.xml keeps its shape, so the layout test should be read first when other cases
 * fail. The last test builds its document by hand instead, to reach a depth no fixture has.
 */
#include "Tests/CoreDefinitions/CDefinitionTestSupport.h"

#include <functional>

namespace zyn {
namespace {

// Small.xml compiles to: the pool, the root tag, then the root element with
// one element child ("a", one attribute) and one template ("t"). Offsets
// from the root element's kind byte:
constexpr uint32_t kChildAttrCount = 10; // u16 of the child "a"
// String indices of attributes are u16, name then value, so the value index of this attribute sits
// at 14.
constexpr uint32_t kChildAttrName = 12;  // its first string index
constexpr uint32_t kTemplateKind = 22;
// The body starts at 29 and takes 9 bytes, a 4-byte tag and a 5-byte empty element, which ends it
// at kNodesSize, 38.
constexpr uint32_t kTemplateLength = 25; // u32 body length
constexpr uint32_t kNodesSize = 38;

// Numbers in the document are little-endian: the bytes 5, 0, 0, 0 read as 5. The caller keeps at +
// 3 inside the buffer.
uint32_t getU32(const std::vector<uint8_t>& b, uint32_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void putU32(std::vector<uint8_t>& b, uint32_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

void putU16(std::vector<uint8_t>& b, uint32_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

class CDefinitionCorruptionTest : public CDefinitionFixture
{
protected:
    void SetUp() override
    {
        CDefinitionFixture::SetUp();
        good = documentBytes("Small.xml");
        poolSize = getU32(good, 4);
        // Eight header bytes (offset count, pool size), the pool itself and the 4-byte root tag
        // come before the root element's kind byte.
        nodes = 12 + poolSize;
    }

    std::vector<uint8_t> good;
    uint32_t poolSize = 0;
    uint32_t nodes = 0;
};

TEST_F(CDefinitionCorruptionTest, TheFixtureHasTheExpectedLayout)
{
    // Fatal, because the reads below use these offsets without a bounds check of their own.
    ASSERT_EQ(good.size(), nodes + kNodesSize);
    EXPECT_EQ(good[nodes + kTemplateKind], 1);
    EXPECT_EQ(getU32(good, nodes + kTemplateLength), 9u);
    EXPECT_EQ(takeMessage(root->loadDocument("Small.xml", good.data(), int32_t(good.size()), false, true)), "");
}

// Each damaged document is loaded from a buffer of exactly its size, so the
// sanitizer build also catches a read beyond its end.
TEST_F(CDefinitionCorruptionTest, DamagedDocumentsAreRefusedWithAMessage)
{
    using Edit = std::function<void(std::vector<uint8_t>&, uint32_t nodes)>;
    struct Case
    {
        const char* what;
        Edit edit;
        const char* message;
    };
    // Some values aim at 32-bit arithmetic: 0x40000000 offsets of 4 bytes come to 2^32, which
    // wraps to 0, and a pool size of 0xFFFFFFF0 wraps once the header size is added. Other edits
    // stop just past a limit: an offset equal to the pool size is the first one outside it, and n
    // - 5 is the pool's last byte, in front of the 4-byte root tag.
    const Case cases[] = {
        {"shorter than its header", [](auto& b, uint32_t) { b.resize(6); }, "Definition 'damaged' is too short (6 bytes)."},
        {"pool larger than the document", [](auto& b, uint32_t) { putU32(b, 4, 0xFFFFFFF0u); },
         "Definition 'damaged': its string pool of 4294967280 bytes runs past the end of the document"},
        {"more offsets than the pool holds", [](auto& b, uint32_t) { putU32(b, 0, 0x40000000u); },
         "Definition 'damaged': 1073741824 string offsets do not fit in its string pool"},
        {"offset past the pool", [](auto& b, uint32_t) { putU32(b, 8, getU32(b, 4)); },
         "Definition 'damaged': string 0 starts at"},
        {"offset into the offset table", [](auto& b, uint32_t) { putU32(b, 12, 0); },
         "Definition 'damaged': string 1 starts at 0, outside the text of its string pool"},
        {"last string unterminated", [](auto& b, uint32_t n) { b[n - 5] = 'x'; },
         "has no terminating zero inside its string pool."},
        {"cut inside the nodes", [](auto& b, uint32_t n) { b.resize(n + 15); },
         "Definition 'damaged' ends early: 2 bytes needed at offset"},
        {"cut inside the root tag", [](auto& b, uint32_t n) { b.resize(n - 2); },
         "Definition 'damaged' ends early: 4 bytes needed at offset"},
        {"attribute count too large", [](auto& b, uint32_t n) { putU16(b, n + kChildAttrCount, 0xFFFF); },
         "Definition 'damaged': string index"},
        {"string index beyond the pool", [](auto& b, uint32_t n) { putU16(b, n + kChildAttrName, 0xFFFF); },
         "Definition 'damaged': string index 65535 at offset"},
        {"template body longer than the document", [](auto& b, uint32_t n) { putU32(b, n + kTemplateLength, 0xFFFFFFFFu); },
         "Definition 'damaged' ends early: 4294967295 bytes needed"},
        {"template body shorter than its element", [](auto& b, uint32_t n) { putU32(b, n + kTemplateLength, 8); },
         "Definition 'damaged' ends early: 2 bytes needed"},
        {"template body with bytes after its element",
         [](auto& b, uint32_t n) {
             // Both edits are needed: the length grows from 9 to 10 and the document gains that
             // byte, so the body still fits and only its surplus is wrong.
             putU32(b, n + kTemplateLength, 10);
             b.push_back(0);
         },
         "Definition 'damaged': 1 bytes follow the root element of a template body"},
        {"bytes after the root element", [](auto& b, uint32_t) { b.push_back(0); },
         "Definition 'damaged': 1 bytes follow the root element at offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the damage from adding up.
        std::vector<uint8_t> bytes = good;
        c.edit(bytes, nodes);
        // A new target per case, destroyed afterwards, keeps anything a load leaves behind out of
        // the next one.
        CObject* target = add(root, "target");
        const std::string message =
            takeMessage(target->loadDocument("damaged", bytes.data(), int32_t(bytes.size()), false, true));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        CObject::destroyTree(target);
    }
}

// A document nested far deeper than any real one: refused before the stack
// could run out.
TEST_F(CDefinitionCorruptionTest, NestingBeyondTheLimitIsRefused)
{
    // One pool string: count 1, pool size 5, offset 4 (just behind the 4-byte offset table) and a
    // single zero byte as its text.
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 0, /* root tag */ 0, 0, 0, 0};
    const int levels = 100000;
    // Nine bytes per level: kind 0, no attributes, one child, then the child's 4 bytes of string
    // indices. The next level's kind byte follows directly.
    for (int i = 0; i < levels; ++i)
        bytes.insert(bytes.end(), {0, 0, 0, 1, 0, 0, 0, 0, 0});
    // The innermost element has no attributes and no children, so the document is well formed and
    // depth is the one reason to refuse it.
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0});
    const std::string message =
        takeMessage(root->loadDocument("deep", bytes.data(), int32_t(bytes.size()), false, true));
    EXPECT_NE(message.find("Definition 'deep': elements nest deeper than 256 levels"), std::string::npos) << message;
    // The refusal comes before any element has been built, not after the first 256 levels.
    EXPECT_EQ(root->getChildCount(), 0);
}

} // namespace
} // namespace zyn
