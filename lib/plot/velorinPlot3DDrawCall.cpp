/*
 * Runs a stored drawing function between saving and restoring the GL state.
 */
#include "velorinPlot3DDrawCall.h"

#include <utility>

velorinPlot3DDrawCall::velorinPlot3DDrawCall(std::function<void()> drawing) : m_drawing(std::move(drawing))
{
}

void velorinPlot3DDrawCall::draw()
{
    saveGLState();
    m_drawing();
    restoreGLState();
}
