#pragma once

#include <cstdint>

namespace zyn {

// A 32-bit top-down pixel surface that the system can copy to a window: a
// DIB section selected into a memory device context in the Win32 backend,
// plain aligned memory in the headless Posix backend (where the context is
// the surface itself and a blit copies into another surface's pixels).
// Rows follow each other without gaps, 4 bytes per pixel: blue, green, red
// and a fourth byte the system ignores.
class CBitmapSurface
{
public:
    // The call that failed in create.
    enum class Step : int32_t { kNone = 0, kCreateContext = 1, kCreateSection = 2, kSelect = 3 };
    // Surfaces whose pixel bytes would not fit a signed 32-bit size are
    // refused at kCreateSection with CSystemError::kNotEnoughMemory.
    static constexpr int64_t kMaxBytes = 0x7FFFFFFF;

    CBitmapSurface() = default;
    ~CBitmapSurface();
    CBitmapSurface(const CBitmapSurface&) = delete;
    CBitmapSurface& operator=(const CBitmapSurface&) = delete;

    // Releases the current surface, then creates one of width x height
    // pixels (both above 0) with undefined content. On failure returns the
    // failing step with the system error code and leaves the surface empty,
    // everything the attempt made released.
    Step create(int32_t width, int32_t height, uint32_t& errorCode);
    // Finishes pending system drawing, then releases everything.
    void release();

    bool isEmpty() const { return m_pixels == nullptr; }
    uint8_t* pixels() const { return m_pixels; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // The device context (Win32) or the surface (Posix); null while empty.
    void* context() const { return m_context; }

    // Waits until the system has finished drawing into the pixels, before
    // software drawing touches them.
    void flush();
    // Copies the whole surface to the target context at x, y; nothing while
    // empty. The Posix backend clips to a target surface's bounds.
    void blit(void* targetContext, int32_t x, int32_t y) const;

private:
    uint8_t* m_pixels = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    void* m_context = nullptr;
    // The Win32 backend's section and the bitmap it displaced from the
    // context; the Posix backend needs neither.
    [[maybe_unused]] void* m_section = nullptr;
    [[maybe_unused]] void* m_previous = nullptr;
};

} // namespace zyn
