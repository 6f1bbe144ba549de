#pragma once

namespace zyn {

class CAudioParamEvent;
class CAudioParamEventQueue;
class CAudioParamUndoItem;

// The circumstances of one value-setting operation, passed down to every
// parameter it writes.
struct CAudioParamChangeContext
{
    // Receives the old and new values of every touched group; none when the
    // change is not undoable.
    CAudioParamUndoItem* undoItem = nullptr;
    // A caller's batch, handed to the collector as a whole afterwards; when
    // null each event goes to the collector at once.
    CAudioParamEventQueue* eventQueue = nullptr;
    // Made on the thread that runs or builds the audio graph: the event goes
    // straight to the bound processes.
    bool immediate = false;
    // Seconds: an offset from the next dispatch for queued changes, the
    // absolute stream time for immediate ones.
    double time = 0.0;
    // An event taken ahead for a queued change, which takes it instead of
    // making one and leaves null here; the caller releases what is left.
    CAudioParamEvent** takenEvent = nullptr;
};

} // namespace zyn
