#pragma once

#include "Audio/VST/VstAbi.h"

namespace zyn {

class AudioEffect;

// The editor role of an effect: the host asks it for its rectangle, opens it
// in a parent window of its own, lets it idle and closes it again. The
// effect owns its editor and deletes it with itself.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect) : m_effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Hands out the editor's rectangle; the rectangle must outlive the call.
    // Hosts ask before and after open.
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // parent: the host's window (a window handle, or an X11 window id).
    virtual bool open(void* parent)
    {
        m_systemWindow = parent;
        return true;
    }
    virtual void close() { m_systemWindow = nullptr; }
    virtual bool isOpen() { return m_systemWindow != nullptr; }
    virtual void idle() {}
    // distance: +1 for a notch up, -1 for a notch down.
    virtual bool onWheel(float distance)
    {
        (void)distance;
        return false;
    }

    AudioEffect* getEffect() const { return m_effect; }

protected:
    void* getSystemWindow() const { return m_systemWindow; }
    void setSystemWindow(void* window) { m_systemWindow = window; }

private:
    AudioEffect* m_effect;
    void* m_systemWindow = nullptr;
};

} // namespace zyn
