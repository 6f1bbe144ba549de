#include "Audio/VST/VstText.h"

#include <cstring>

namespace zyn {

void vstCopyText(char* target, size_t bufferSize, const char* source, size_t sourceLimit)
{
    if (!target || bufferSize == 0)
        return;
    size_t length = 0;
    if (source) {
        const size_t limit = sourceLimit < bufferSize - 1 ? sourceLimit : bufferSize - 1;
        while (length < limit && source[length] != '\0')
            ++length;
        std::memcpy(target, source, length);
    }
    target[length] = '\0';
}

} // namespace zyn
