#pragma once

#include <qwt3d_color.h>
#include <qwt3d_types.h>

// The colours of a table spread over a range of z, as the plot's standard
// colours give them over the z range of its data: the place of z in the
// range picks the entry, truncated, the least z the first, the greatest
// the last, a range of no length the first. Usable on any thread.
class velorinPlot3DTableColour : public Qwt3D::Color
{
public:
    velorinPlot3DTableColour(const Qwt3D::ColorVector &table, double low, double high);
    ~velorinPlot3DTableColour() override = default;

    Qwt3D::RGBA operator()(double x, double y, double z) const override;

    // The table of colour when it is the plot's standard colours as they
    // are (no other kind of colour), else an empty table.
    static Qwt3D::ColorVector tableOf(const Qwt3D::Color &colour);
    // Whether the two tables hold the same colours, component by component.
    static bool sameTable(const Qwt3D::ColorVector &a, const Qwt3D::ColorVector &b);

private:
    Qwt3D::ColorVector m_table;
    double m_low;
    double m_high;
};
