/*
 * Walks run-length pixel blocks without changing them: validate checks one against the layer's
 * stored size, and probeFillRampPos picks a ramp position from the bytes of the first row.
 * validate works from the outside in, through parameters, row count and offset table to the runs
 * of each row, so that a check comes before each read it covers. It returns null for a block it
 * accepts and an error for the first fault it meets. The probe makes its own bounds checks and
 * does not need validate to have run.
 */
#include "Other/CRunLengthBlock.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CString.h"

namespace zyn {

namespace {

CString text(int64_t value)
{
    // The narrowing loses nothing: the largest computed value, covered, is at most 65534 + 8191 =
    // 73725.
    return CString::fromInt(int32_t(value));
}

ZYN_MUST_CHECK CError* pastEnd(int32_t row)
{
    return CError::add(nullptr, ZYN_HERE, CString(),
                       "@zynstr_CRunLengthBlock_validate_RunPastEnd Runs of row %1 run past the end of the pixel block.",
                       text(row));
}

} // namespace

CError* CRunLengthBlock::validate(const uint8_t* block, int32_t size, int32_t bytesPerPixel, int32_t storedWidth,
                                  int32_t storedHeight)
{
    if (bytesPerPixel != 1 && bytesPerPixel != 2 && bytesPerPixel != 4)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CRunLengthBlock_validate_BytesPerPixel Invalid bytes per pixel %1.", text(bytesPerPixel));
    if (storedWidth < 0 || storedWidth > kMaxWidth)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CRunLengthBlock_validate_Width Invalid stored width %1.", text(storedWidth));
    if (!block || size < 2)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CRunLengthBlock_validate_NoRows Pixel block of %1 bytes holds no row count.", text(size));
    const int32_t rows = int32_t(rowCount(block));
    if (rows != storedHeight)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CRunLengthBlock_validate_RowCount Pixel block has %1 rows, the layer %2.", text(rows),
                           text(storedHeight));
    // Three rows need 2 + 4 * 3 = 14 bytes. Past this check, rowOffset can read the entry of every
    // row in the loop.
    if (int64_t(size) < 2 + 4 * int64_t(rows))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CRunLengthBlock_validate_Short Pixel block of %1 bytes is too short for %2 row offsets.",
                           text(size), text(rows));
    for (int32_t row = 0; row < rows; ++row) {
        const uint32_t offset = rowOffset(block, row);
        if (offset == 0)
            continue;
        // Compared unsigned, so an offset with its top bit set counts as too large, not as
        // negative.
        if (offset >= uint32_t(size))
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CRunLengthBlock_validate_RowOffset Row %1 starts at %2, outside the pixel block of %3 bytes.",
                               text(row), CDecimalText::fromUnsigned(offset), text(size));
        int64_t at = offset;
        int64_t covered = 0;
        // Every run takes at least one header byte, so the walk ends within
        // the block; runs after the row's last pixel are never read.
        while (covered < storedWidth) {
            // The first test must come first, since headerBytes reads block[at]; the second covers
            // the other byte of a two-byte header.
            if (at >= size || at + headerBytes(block[at]) > size)
                return pastEnd(row);
            int32_t kind = 0;
            int32_t length = 0;
            const int32_t hb = decodeHeader(block + at, kind, length);
            if (kind == 3)
                return CError::add(nullptr, ZYN_HERE, CString(),
                                   "@zynstr_CRunLengthBlock_validate_RunKind Row %1 holds a run of kind 3.", text(row));
            // Header 0x2A is one byte with kind 2 and length 5; at 4 bytes per pixel it moves at
            // by 1 + 5 * 3 = 16.
            at += hb + int64_t(length) * dataStride(kind, bytesPerPixel);
            covered += length;
            // Ending exactly at size is allowed, as the last run may close the block.
            if (at > size)
                return pastEnd(row);
        }
        // Only an overshoot gets here: for width 10, runs of 6 and 5 cover 11.
        if (covered != storedWidth)
            return CError::add(nullptr, ZYN_HERE, CString(),
                               "@zynstr_CRunLengthBlock_validate_RowWidth Runs of row %1 cover %2 pixels, the layer is %3 wide.",
                               text(row), text(covered), text(storedWidth));
    }
    return nullptr;
}

int32_t CRunLengthBlock::probeFillRampPos(const uint8_t* block, int32_t size)
{
    if (!block || size < 2)
        return 128;
    if (rowCount(block) == 0)
        return 255;
    // Six bytes are the row count and the first row's offset.
    if (size < 6)
        return 128;
    const uint32_t offset = rowOffset(block, 0);
    if (offset >= uint32_t(size))
        return 128;
    const uint8_t* p = block + offset;
    const int64_t left = int64_t(size) - offset;
    for (int32_t i = 0; i < 10; ++i) {
        // The index tested is that of the byte that would be returned, two past the one examined,
        // so both reads are covered.
        if (2 * i + 2 >= left)
            return 128;
        // Steps by two bytes, not by runs, so pixel bytes are tested too. From 08 00 0A 00 C8, 08
        // has low bits 0, 0A has 2, and the result is C8, or 200.
        const int32_t low = p[2 * i] & 3;
        if (low == 1 || low == 2)
            return p[2 * i + 2];
    }
    return 128;
}

} // namespace zyn
