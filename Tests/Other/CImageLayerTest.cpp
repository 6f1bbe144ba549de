/*
 * Checks the run-length pixel blocks and the image layers that hold them, through encoding,
 * validation, reading and writing. A block is a row count, one offset per row and then runs, each
 * a header of one or two bytes followed by the pixel bytes its kind needs. Encoding fills either
 * the layer's own fields or a table of variants by key, while reading keeps the variant nearest to
 * the scale, lent or copied. Expected blocks are written out by hand, so encoder, validator and
 * probe are each held to the same bytes and not to one another.
 */
#include "Other/CImageLayer.h"
#include "Other/CRunLengthBlock.h"

#include "Core/CMemoryReader.h"
#include "Tests/Other/CGfxTestSupport.h"
#include "Tests/Other/CImageTestFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

TEST(CRunLengthBlockTest, RunHeadersDecodeKindAndLength)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        int32_t headerBytes;
        int32_t kind;
        int32_t length;
    };
    // The low two bits are the kind, the next bit announces a second byte, and the upper five bits
    // are the length, to which the second byte adds 32 times its value. So 0x45 0x01 is kind 1
    // with 8 + 32 = 40 pixels, and 0xFE 0xFF reaches the longest run, 31 + 255 * 32 = 8191. A
    // length of 0 is legal.
    const Case cases[] = {
        {{0x45, 0x01}, 2, 1, 40},
        {{0x31}, 1, 1, 6},
        {{0x50}, 1, 0, 10},
        {{0x01}, 1, 1, 0},
        {{0x02}, 1, 2, 0},
        {{0xFE, 0xFF}, 2, 2, 8191},
        {{0x46, 0x01}, 2, 2, 40},
    };
    for (const Case& c : cases) {
        int32_t kind = -1;
        int32_t length = -1;
        EXPECT_EQ(CRunLengthBlock::decodeHeader(c.bytes.data(), kind, length), c.headerBytes);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(length, c.length);
    }
}

// Source pixels b0, b1, b2, alpha.
struct SPixel
{
    uint8_t b0, b1, b2, a;
};

std::vector<uint8_t> flatten(const std::vector<SPixel>& pixels, int32_t bytes)
{
    std::vector<uint8_t> out;
    for (const SPixel& p : pixels) {
        // Copying a prefix gives each source depth: 4 bytes keep alpha, 3 drop it, and 1 leaves
        // just b0.
        const uint8_t all[4] = {p.b0, p.b1, p.b2, p.a};
        out.insert(out.end(), all, all + bytes);
    }
    return out;
}

std::vector<SPixel> repeat(SPixel p, int n)
{
    return std::vector<SPixel>(size_t(n), p);
}

std::vector<SPixel> concat(std::initializer_list<std::vector<SPixel>> parts)
{
    std::vector<SPixel> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes header(int32_t rows, std::initializer_list<uint32_t> offsets)
{
    // Offsets count from the start of the block, so the first run lies at 2 + 4 * rows: 6 for one
    // row, 10 for two, 14 for three. They are passed in by hand, which lets a test give a row the
    // offset 0 or a wrong one.
    CByteBuilder b;
    b.u16(uint32_t(rows));
    for (uint32_t o : offsets)
        b.u32(o);
    return b.bytes;
}

Bytes join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CImageLayerTest, EncodeWritesTheRunsOfEachKind)
{
    // The alphas sit on the borders between the kinds: up to 3 is transparent (kind 0), 4 to 248
    // blended (kind 1), and from 249 on opaque (kind 2).
    const SPixel t0{1, 2, 3, 0}, t3{1, 2, 3, 3}, b4{10, 20, 30, 4}, b248{11, 21, 31, 248}, o249{12, 22, 32, 249},
        o255{13, 23, 33, 255};
    const std::vector<SPixel> mixed{t3, t0, b4, b248, o249, o255};

    struct Case
    {
        const char* label;
        std::vector<SPixel> pixels;
        int32_t width;
        int32_t sourceBits;
        int32_t bpp;
        Bytes expected;
    };
    // At 1 byte per pixel a blended pixel stores its alpha and an opaque one nothing; at 2 they
    // store b0 plus alpha, or b0; at 4 the three colour bytes plus alpha, or those three alone.
    // Headers are length * 8 + kind, so 0x12 is two opaque pixels. 8200 pixels split into 8191 and
    // 9, the latter as 0x4A. A fully transparent row still writes its run but gets offset 0: in
    // the two-row case 0x18 lies at 10, so row 1 starts at 11.
    const std::vector<Case> cases = {
        {"40 opaque at 2 bytes", repeat(o255, 40), 40, 32, 2,
         join(join(header(1, {6}), {0x46, 0x01}), Bytes(40, 13))},
        {"10 transparent", repeat(t0, 10), 10, 32, 2, join(header(1, {0}), {0x50})},
        {"mixed at 1 byte", mixed, 6, 32, 1, join(header(1, {6}), {0x10, 0x11, 4, 248, 0x12})},
        {"mixed at 2 bytes", mixed, 6, 32, 2, join(header(1, {6}), {0x10, 0x11, 10, 4, 11, 248, 0x12, 12, 13})},
        {"mixed at 4 bytes", mixed, 6, 32, 4,
         join(header(1, {6}), {0x10, 0x11, 10, 20, 30, 4, 11, 21, 31, 248, 0x12, 12, 22, 32, 13, 23, 33})},
        {"blended first: no empty transparent run", {b4, t0}, 2, 32, 1, join(header(1, {6}), {0x09, 4, 0x08})},
        {"24-bit source is opaque", {t0, b4}, 2, 24, 4, join(header(1, {6}), {0x12, 1, 2, 3, 10, 20, 30})},
        {"8-bit source at 2 bytes", {t0, b4}, 2, 8, 2, join(header(1, {6}), {0x12, 1, 10})},
        {"8191-pixel runs", repeat(o255, 8200), 8200, 32, 1, join(header(1, {6}), {0xFE, 0xFF, 0x4A})},
        {"two rows, the first transparent", concat({repeat(t0, 3), repeat(o255, 3)}), 3, 32, 1,
         join(header(2, {0, 11}), {0x18, 0x1A})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int32_t bytes = c.sourceBits / 8;
        const std::vector<uint8_t> source = flatten(c.pixels, bytes);
        const int32_t rows = int32_t(c.pixels.size()) / c.width;
        CImageLayer layer;
        ASSERT_EQ(takeMessage(layer.encode(1.0, 3, source.data(), c.width, rows, c.sourceBits, 0, 0, 0, 0, 0.0, c.bpp,
                                           false)),
                  "");
        EXPECT_EQ(Bytes(layer.block(), layer.block() + layer.blockSize()), c.expected);
        // Ties the encoder to the validator, so that a block the layer makes itself is never one
        // that reading would refuse.
        EXPECT_EQ(takeMessage(CRunLengthBlock::validate(layer.block(), layer.blockSize(), c.bpp, c.width, rows)), "");
    }
}

TEST(CImageLayerTest, EncodeSetsTheVariantFieldsOrTheVariantTable)
{
    const uint8_t pixels[2 * 3] = {5, 6, 7, 8, 9, 10};
    CImageLayer layer;
    // The source is 3 x 2 pixels, and the arguments 2 and 5 are added to give width 5 and height
    // 7, while the stored size stays 3 x 2. The advance 2.5 is rounded to 3.0.
    ASSERT_EQ(takeMessage(layer.encode(1.25, 2, pixels, 3, 2, 8, -1, -4, 2, 5, 2.5, 2, false)), "");
    EXPECT_EQ(layer.colorIndex(), 2);
    EXPECT_EQ(layer.bytesPerPixel(), 2);
    EXPECT_EQ(layer.width(), 5);
    EXPECT_EQ(layer.height(), 7);
    EXPECT_EQ(layer.advance(), 3.0);
    EXPECT_EQ(layer.offsetX(), -1);
    EXPECT_EQ(layer.offsetY(), -4);
    EXPECT_EQ(layer.storedWidth(), 3);
    EXPECT_EQ(layer.storedHeight(), 2);
    EXPECT_EQ(layer.keptKey(), 1.25);
    EXPECT_TRUE(layer.ownsBlock());
    EXPECT_EQ(layer.fillRampPos(), CImageLayer::kDefaultFillRampPos);
    EXPECT_TRUE(layer.variants().isEmpty());

    // With the last argument true the result goes into the table under its key and the layer gets
    // no block of its own. The third call reuses key 0.8 and replaces that entry, so the count
    // stays 2. -2.5 becomes -3.0: halves round away from zero.
    CImageLayer table;
    ASSERT_EQ(takeMessage(table.encode(0.8, 0, pixels, 3, 2, 8, 0, 0, 0, 0, -2.5, 1, true)), "");
    ASSERT_EQ(takeMessage(table.encode(1.0, 0, pixels, 3, 2, 8, 0, 0, 0, 0, 0.0, 1, true)), "");
    ASSERT_EQ(takeMessage(table.encode(0.8, 0, pixels, 2, 3, 8, 0, 0, 0, 0, -2.5, 1, true)), "");
    EXPECT_EQ(table.block(), nullptr);
    ASSERT_EQ(table.variants().count(), 2);
    const CImageVariant& first = table.variants().begin()->value;
    EXPECT_EQ(first.storedWidth, 2); // overwritten by the later encode
    EXPECT_EQ(first.advance, -3.0);
}

TEST(CImageLayerTest, EncodeRefusesWhatTheFormatCannotHold)
{
    const uint8_t pixels[4] = {};
    struct Case
    {
        const char* label;
        int32_t width, rows, sourceBits, bpp;
        const char* message;
    };
    // The row count is stored in 16 bits, so 65536 rows cannot be written. That case has width 0,
    // which leaves the row count as the reason for the refusal and no pixels to read.
    const Case cases[] = {
        {"3 bytes per pixel", 1, 1, 32, 3, "Invalid bytes per pixel 3."},
        {"8-bit source for 4 bytes", 1, 1, 8, 4, "8 source bits per pixel cannot give 4 bytes per pixel."},
        {"12-bit source", 1, 1, 12, 2, "12 source bits per pixel cannot give 2 bytes per pixel."},
        {"65536 rows", 0, 65536, 32, 2, "Invalid source of 0 x 65536 pixels."},
        {"negative width", -1, 1, 32, 2, "Invalid source of -1 x 1 pixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CImageLayer layer;
        CError* e = layer.encode(1.0, 0, pixels, c.width, c.rows, c.sourceBits, 0, 0, 0, 0, 0.0, c.bpp, false);
        EXPECT_EQ(takeMessage(e), c.message);
    }
}

// Three rows of 4 pixels at 2 bytes per pixel: row 0 opaque, row 1 never read
// (offset 0, holding bytes that would be refused), row 2 an empty blended
// run, 2 blended pixels and 2 transparent ones.
Bytes goodBlock()
{
    // Row 0 takes bytes 14 to 18, the unread bytes of row 1 are 19 and 20, and row 2 runs from 21
    // to its last header at 27, 28 bytes in all. The patches in the validation test rely on these
    // positions.
    return join(header(3, {14, 0, 21}), {0x22, 1, 2, 3, 4, 0xFF, 0x03, 0x01, 0x11, 9, 200, 8, 100, 0x10});
}

Bytes patched(Bytes block, size_t at, std::initializer_list<uint8_t> values)
{
    // Works on a copy of the block, so the caller's good block serves the next case unchanged.
    for (uint8_t v : values)
        block[at++] = v;
    return block;
}

TEST(CRunLengthBlockTest, ValidationRefusesEachBrokenRule)
{
    const Bytes good = goodBlock();
    struct Case
    {
        const char* label;
        Bytes block;
        int32_t bpp;
        int32_t storedHeight;
        int32_t storedWidth;
        const char* message; // "" for a valid block
    };
    // Each case breaks one thing. Byte 10 is the low byte of row 2's offset, and 28 is just past
    // the last byte. Byte 27 is the last run header, after two blended pixels: 0x18 adds three and
    // gives 5 of 4 pixels, 0x08 adds one and makes the validator look for another header past the
    // end, and 0x0C asks for a second header byte that is not there. 0x23 at byte 14 keeps the
    // length 4 but turns the kind into 3.
    const std::vector<Case> cases = {
        {"valid", good, 2, 3, 4, ""},
        {"no rows", header(0, {}), 2, 0, 4, ""},
        {"row offsets cut", Bytes(good.begin(), good.begin() + 13), 2, 3, 4,
         "Pixel block of 13 bytes is too short for 3 row offsets."},
        {"no row count", Bytes(1, 0), 2, 0, 4, "Pixel block of 1 bytes holds no row count."},
        {"rows other than the stored height", good, 2, 2, 4, "Pixel block has 3 rows, the layer 2."},
        {"row offset at the end", patched(good, 10, {28}), 2, 3, 4,
         "Row 2 starts at 28, outside the pixel block of 28 bytes."},
        {"last run missing", Bytes(good.begin(), good.end() - 1), 2, 3, 4,
         "Runs of row 2 run past the end of the pixel block."},
        {"pixel bytes past the end", Bytes(good.begin(), good.end() - 2), 2, 3, 4,
         "Runs of row 2 run past the end of the pixel block."},
        {"two-byte header cut", patched(good, 27, {0x0C}), 2, 3, 4,
         "Runs of row 2 run past the end of the pixel block."},
        {"runs wider than the row", patched(good, 27, {0x18}), 2, 3, 4,
         "Runs of row 2 cover 5 pixels, the layer is 4 wide."},
        {"runs narrower than the row, at the end", patched(good, 27, {0x08}), 2, 3, 4,
         "Runs of row 2 run past the end of the pixel block."},
        {"run of kind 3", patched(good, 14, {0x23}), 2, 3, 4, "Row 0 holds a run of kind 3."},
        {"3 bytes per pixel", good, 3, 3, 4, "Invalid bytes per pixel 3."},
        {"width beyond the limit", good, 2, 3, 65536, "Invalid stored width 65536."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The validator takes the width before the height, the reverse of the order in Case.
        EXPECT_EQ(takeMessage(CRunLengthBlock::validate(c.block.data(), int32_t(c.block.size()), c.bpp, c.storedWidth,
                                                        c.storedHeight)),
                  c.message);
    }
}

TEST(CRunLengthBlockTest, FillRampProbeLooksAtTenEvenBytesInsideTheBlock)
{
    // Headers of kind 0 and 3 stand at the even distances from the row start and must not match.
    // The 0xAA bytes between them have kind 2 in their low bits, so a probe that stepped by one
    // would stop there and return a wrong value.
    Bytes noneQualifies = header(1, {6});
    for (int i = 0; i < 11; ++i)
        noneQualifies.insert(noneQualifies.end(), {uint8_t(i % 2 ? 0x13 : 0x10), 0xAA});
    Bytes ninth = noneQualifies;
    // Distance 18 is the tenth and last byte probed (0, 2, ... 18), and the value is taken two
    // bytes further on, at distance 20.
    ninth[6 + 18] = 0x0A; // kind 2
    ninth[6 + 20] = 0x77;

    struct Case
    {
        const char* label;
        Bytes block;
        int32_t expected;
    };
    // A probed byte whose low bits are 1 or 2 ends the search, and the byte two places later is
    // the result; 128 stands for nothing found and 255 for a block without rows. Offset 0 is not
    // skipped here: byte 0 is the row count 1, which looks like kind 1, so byte 2 is returned, a
    // 0. In the last case the match at byte 10 would need byte 12 of a 12-byte block.
    const std::vector<Case> cases = {
        {"no rows", header(0, {}), 255},
        {"empty blended run first", join(header(1, {6}), {0x01, 0x11, 0x57, 0x80}), 0x57},
        {"opaque run after a transparent one", join(header(1, {6}), {0x18, 0x00, 0x0A, 0x00, 0x42}), 0x42},
        {"low bits 0 or 3 only", noneQualifies, 128},
        {"tenth probed byte", ninth, 0x77},
        {"offset 0 probes from the block start", join(header(1, {0}), {0x50}), 0x00},
        {"probe would leave the block", join(header(1, {6}), {0x10, 0x00, 0x10, 0x00, 0x01, 0x00}), 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CRunLengthBlock::probeFillRampPos(c.block.data(), int32_t(c.block.size())), c.expected);
    }
}

// Variants at 0.8, 1.0 and 1.25, told apart by their widths 8, 10 and 12.
Bytes threeVariantLayer()
{
    CByteBuilder b;
    addLayerRecord(b, 1, 2, {opaqueVariant(0.8, 8, 2, 2), opaqueVariant(1.0, 10, 2, 2), opaqueVariant(1.25, 12, 2, 2)});
    return b.bytes;
}

TEST(CImageLayerTest, ReadKeepsTheNearestVariantLentOrCopied)
{
    const Bytes bytes = threeVariantLayer();
    struct Case
    {
        double scale;
        int32_t width;
    };
    // 0.9 and 1.125 lie midway between two keys and take the first of them; 2.0 and 0.1 lie
    // outside the keys and take the nearest end.
    const Case cases[] = {{1.0, 10}, {0.9, 8}, {1.125, 10}, {2.0, 12}, {0.1, 8}};
    for (const Case& c : cases) {
        for (bool lend : {true, false}) {
            SCOPED_TRACE(std::to_string(c.scale) + (lend ? " lent" : " copied"));
            CImageLayer layer;
            std::string message;
            if (lend) {
                CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
                message = takeMessage(layer.read(reader, c.scale));
            } else {
                CCopyingReader reader(bytes);
                message = takeMessage(layer.read(reader, c.scale));
            }
            ASSERT_EQ(message, "");
            EXPECT_EQ(layer.colorIndex(), 1);
            EXPECT_EQ(layer.width(), c.width);
            EXPECT_EQ(layer.storedWidth(), c.width);
            EXPECT_EQ(layer.isLent(), lend);
            EXPECT_EQ(layer.ownsBlock(), !lend);
            EXPECT_EQ(pointsInto(layer.block(), bytes), lend);
            EXPECT_EQ(Bytes(layer.block(), layer.block() + layer.blockSize()), opaqueBlock(c.width, 2, 2));
            // The block starts with an opaque run, so the probe returns the byte two places after
            // that run's header.
            EXPECT_EQ(layer.fillRampPos(), 7);
        }
    }
}

TEST(CImageLayerTest, LayerWithoutANearKeyHasNoBlockAndProbes128)
{
    // No variant at all and one whose key is too far from the scale must end alike: the read
    // succeeds and the layer stays without pixels.
    for (const std::vector<SVariantRecord>& variants :
         {std::vector<SVariantRecord>{}, std::vector<SVariantRecord>{opaqueVariant(100001.0, 4, 1, 2)}}) {
        CByteBuilder b;
        addLayerRecord(b, 0, 2, variants);
        CImageLayer layer;
        CMemoryReader reader(b.bytes.data(), int32_t(b.bytes.size()));
        ASSERT_EQ(takeMessage(layer.read(reader, 1.0)), "");
        EXPECT_FALSE(layer.hasKeptVariant());
        EXPECT_EQ(layer.block(), nullptr);
        EXPECT_EQ(layer.fillRampPos(), 128);
    }
}

// A layer read from a stream holds no variant table; writing it must not
// lose the pixels it kept.
TEST(CImageLayerTest, WritingWhatWasReadKeepsTheKeptVariant)
{
    const Bytes bytes = threeVariantLayer();
    CImageLayer layer;
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    ASSERT_EQ(takeMessage(layer.read(reader, 1.25)), "");
    CCollectingStream out;
    ASSERT_EQ(takeMessage(layer.write(out)), "");

    CByteBuilder expected;
    // One variant under its own key 1.25, not under the scale of some later use; the two that were
    // not kept cannot come back.
    addLayerRecord(expected, 1, 2, {opaqueVariant(1.25, 12, 2, 2)});
    EXPECT_EQ(out.bytes, expected.bytes);
}

TEST(CImageLayerTest, WriteEmitsTheVariantTableInKeyOrder)
{
    const uint8_t pixels[2] = {40, 41};
    CImageLayer layer;
    // Encoded with the larger key first, so the order expected below has to come from the table
    // and not from the calls.
    ASSERT_EQ(takeMessage(layer.encode(1.25, 1, pixels, 2, 1, 8, 0, 0, 0, 0, 0.0, 2, true)), "");
    ASSERT_EQ(takeMessage(layer.encode(0.8, 1, pixels, 1, 1, 8, -2, 3, 1, 1, 7.0, 2, true)), "");
    CCollectingStream out;
    ASSERT_EQ(takeMessage(layer.write(out)), "");

    SVariantRecord small{0.8, 2, 2, 7.0, -2, 3, 1, 1, join(header(1, {6}), {0x0A, 40})};
    SVariantRecord large{1.25, 2, 1, 0.0, 0, 0, 2, 1, join(header(1, {6}), {0x12, 40, 41})};
    CByteBuilder expected;
    addLayerRecord(expected, 1, 2, {small, large});
    EXPECT_EQ(out.bytes, expected.bytes);
}

TEST(CImageLayerTest, ReadTakesOneTwoOrFourBytesPerPixelAndRefusesBadCountsAndBlocks)
{
    SVariantRecord broken = opaqueVariant(1.0, 4, 2, 2);
    // Two rows make a header of 2 + 2 * 4 = 10 bytes. The variant at 0.8 is intact, so the error
    // has to come from the block nearest to scale 1.0.
    broken.block[10] = 0x23; // row 0's run header: kind 3
    CByteBuilder badBlock;
    addLayerRecord(badBlock, 0, 2, {opaqueVariant(0.8, 4, 2, 2), broken});
    CByteBuilder badBpp;
    addLayerRecord(badBpp, 0, 3, {opaqueVariant(1.0, 4, 2, 2)});
    CByteBuilder hugeCount;
    // 0x40000000 keys of 8 bytes are 2^33 bytes, which is 0 in 32 bits, so a check that multiplied
    // in 32 bits would let the count through.
    hugeCount.u32(0).u32(2).u32(0x40000000).f64(1.0);
    CByteBuilder hugeBlock;
    // The size still fits a signed 32-bit number, but added to the 56 bytes before the block it no
    // longer does.
    hugeBlock.u32(0).u32(2).u32(1).f64(1.0).u32(4).u32(1).f64(0).u32(0).u32(0).u32(4).u32(1).u32(0x7FFFFFF0);

    CByteBuilder oneByte;
    addLayerRecord(oneByte, 0, 1, {opaqueVariant(1.0, 4, 2, 1)});
    CByteBuilder fourBytes;
    addLayerRecord(fourBytes, 0, 4, {opaqueVariant(1.0, 4, 2, 4)});

    struct Case
    {
        const char* label;
        Bytes bytes;
        const char* message; // "" for success, which keeps the variant of 4 x 2 pixels
    };
    const std::vector<Case> cases = {
        {"1 byte per pixel", oneByte.bytes, ""},
        {"4 bytes per pixel", fourBytes.bytes, ""},
        {"kept block with a kind-3 run", badBlock.bytes, "Row 0 holds a run of kind 3."},
        {"3 bytes per pixel", badBpp.bytes, "Invalid bytes per pixel 3."},
        {"variant count beyond the data", hugeCount.bytes, "Invalid variant count 1073741824"},
        {"block size beyond the data", hugeBlock.bytes, "Invalid block size 2147483632"},
    };
    for (const Case& c : cases) {
        for (bool lend : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (lend ? " lent" : " copied"));
            CImageLayer layer;
            std::string message;
            if (lend) {
                CMemoryReader reader(c.bytes.data(), int32_t(c.bytes.size()));
                message = takeMessage(layer.read(reader, 1.0));
            } else {
                CCopyingReader reader(c.bytes);
                message = takeMessage(layer.read(reader, 1.0));
            }
            expectMessageLine(message, c.message);
            if (*c.message) {
                // A refused read must leave no block behind, whether the bytes were lent or
                // copied.
                EXPECT_EQ(layer.block(), nullptr);
            } else {
                EXPECT_NE(layer.block(), nullptr);
                EXPECT_EQ(layer.storedWidth(), 4);
                EXPECT_EQ(layer.storedHeight(), 2);
            }
        }
    }
}

} // namespace
} // namespace zyn
