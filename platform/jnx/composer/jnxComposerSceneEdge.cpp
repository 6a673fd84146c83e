/*
 * Keeps the two ends an edge is built with and hands each out as a copy.
 */
#include "jnxComposerSceneEdge.h"

jnxComposerSceneEdge::jnxComposerSceneEdge(const End &source, const End &destination)
    : m_source(source), m_destination(destination)
{
}

jnxComposerSceneEdge::End jnxComposerSceneEdge::source() const
{
    return m_source;
}

jnxComposerSceneEdge::End jnxComposerSceneEdge::destination() const
{
    return m_destination;
}
