#pragma once

namespace zyn {

// One entry of the resource directory that the build embeds in the library.
// record points at a 32-bit little-endian byte count followed by that many
// payload bytes (no alignment); name is a zero-terminated 8-bit text.
struct ResourceDirectoryEntry
{
    const unsigned char* record;
    const char* name;
};

// The directory, in table order, closed by an entry whose record is null.
// Exactly one generated directory is linked into each module or test program.
extern const ResourceDirectoryEntry g_resourceDirectory[];

} // namespace zyn
