#pragma once

#include "Audio/CAudioParamListenerNode.h"

#include <cstdint>
#include <memory>

namespace zyn {

// The listener nodes of one parameter, in chunks of 16 that stay until the
// pool is destroyed, so binding and unbinding processes recycles nodes.
class CAudioParamListenerPool
{
public:
    static constexpr int32_t kChunkNodes = 16;
    static constexpr int32_t kMaxChunks = 32;

    CAudioParamListenerPool() = default;
    ~CAudioParamListenerPool();
    CAudioParamListenerPool(const CAudioParamListenerPool&) = delete;
    CAudioParamListenerPool& operator=(const CAudioParamListenerPool&) = delete;

    // A cleared node at the front of the bound list; null when all
    // kMaxChunks x kChunkNodes nodes are bound.
    CAudioParamListenerNode* bind();
    // Returns a bound node to the free list; a node not bound here is left
    // alone.
    bool unbind(CAudioParamListenerNode* node);

    // Most recently bound first.
    CAudioParamListenerNode* first() const { return m_bound; }
    int32_t nodeCount() const { return m_nodeCount; }
    int32_t chunkCount() const { return m_chunkCount; }

private:
    int32_t m_nodeCount = 0;
    int32_t m_chunkCount = 0;
    std::unique_ptr<CAudioParamListenerNode[]> m_chunks[kMaxChunks];
    CAudioParamListenerNode* m_free = nullptr;
    CAudioParamListenerNode* m_bound = nullptr;
};

} // namespace zyn
