#pragma once

#include <qwt3d_drawable.h>

#include <functional>

// A drawable that runs a drawing function each time it is drawn, with the
// GL state saved before and restored after. Attached to a coordinate
// system, it draws in the plot's projection at every paint.
class velorinPlot3DDrawCall : public Qwt3D::Drawable
{
public:
    explicit velorinPlot3DDrawCall(std::function<void()> drawing);

    void draw() override;

private:
    std::function<void()> m_drawing;
};
