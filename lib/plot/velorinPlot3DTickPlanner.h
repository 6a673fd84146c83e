#pragma once

#include <qwt3d_drawable.h>

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace Qwt3D {
class Axis;
class CoordinateSystem;
} // namespace Qwt3D

// Chooses, while the coordinate system is drawn, how many major ticks each
// numbered axis gets: the most, up to the box's four intervals, at which the
// axis's numbers clear each other where the current projection puts them on
// the screen. Attached last to the coordinate system, it runs after the
// axes have been drawn: the plot draws again when it changed a count.
class velorinPlot3DTickPlanner : public Qwt3D::Drawable
{
public:
    // One number of an axis: the screen point of its tick (pixels, y down),
    // the size of its text in the axis's number font, and the text.
    struct Number
    {
        QPointF at;
        QSizeF size;
        QString text;
    };

    explicit velorinPlot3DTickPlanner(Qwt3D::CoordinateSystem *coordinates);

    // The factor from drawn to shown values of the z axes (the surface's drawing unit).
    void setZUnit(double unit);

    void draw() override;

    // True when the last draw changed the tick count of an axis.
    bool changed() const { return m_changed; }
    // The numbers of each numbered axis as the last draw placed them.
    QList<QList<Number>> numbers() const { return m_numbers; }

    // True when no two numbers touch: labels of one axis share their anchor,
    // so two of them clear each other when they are apart by more than the
    // wider one plus a gap across, or the height plus a gap up or down.
    static bool clearEachOther(const QList<Number> &numbers, double gap);

private:
    // The numbers of the axis's major ticks as drawn with its present count.
    QList<Number> numbersOf(const Qwt3D::Axis &axis, double unit);

    Qwt3D::CoordinateSystem *m_coordinates;
    double m_zUnit = 1.0;
    bool m_changed = false;
    QList<QList<Number>> m_numbers;
};
