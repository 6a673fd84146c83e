#pragma once

#include <qwt3d_drawable.h>
#include <qwt3d_label.h>

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace Qwt3D {
class Axis;
class ColorLegend;
class CoordinateSystem;
} // namespace Qwt3D

// Writes, while the coordinate system is drawn, the plot's title, the numbers
// and titles of the numbered axes and the numbers and title of the colour
// legend. An axis gets the most major ticks, up to the box's four intervals,
// whose numbers clear each other and those written before; its numbers stand
// beyond its ticks, away from the box, and its title beyond its numbers. The
// legend's bar is placed at the view's right edge (at its foot when lying)
// with room for its numbers and, above it, its title.
// Attached last to the coordinate system, it runs after the axes have been
// drawn: the plot draws the box and texts once before the surface, so that
// the counts are settled when the surface is drawn.
class velorinPlot3DTickPlanner : public Qwt3D::Drawable
{
public:
    // A text as drawn: its rectangle in the view (pixels, y down), from the
    // corners at which the plot's label put it.
    struct Text
    {
        QString text;
        QRectF box;

        bool operator==(const Text &other) const { return text == other.text && box == other.box; }
    };

    // A text box, or a corner of the box when empty, and the point of the
    // box it belongs to: a zoom moves the point and the box with it.
    struct Placed
    {
        QPointF anchor;
        QRectF box;
    };

    // What a fit of the box to the view depends on besides the box: the room
    // kept for the box and its texts, and the size of each text, in the
    // order written, as measured in its font.
    struct Extents
    {
        QRectF room;
        QList<QSizeF> texts;

        bool operator==(const Extents &other) const { return room == other.room && texts == other.texts; }
        bool operator!=(const Extents &other) const { return !(*this == other); }
    };

    // The height of the plot's title, relative to the view's (its top edge).
    static constexpr double plotTitleAt = 0.97;

    velorinPlot3DTickPlanner(Qwt3D::CoordinateSystem *coordinates, Qwt3D::ColorLegend *legend);

    // The factor from drawn to shown values of the z axes (the surface's drawing unit).
    void setZUnit(double unit);
    // The title of the axes of a direction (0 = x, 1 = y, 2 = z).
    void setAxisTitle(int direction, const QString &title);
    void setAxisTitleFont(const QFont &font);
    // The plot's title, written at the top (the room the view keeps above the box), none when empty.
    void setPlotTitle(const QString &title, const QFont &font);
    // The colour legend's title, written above its bar in its font.
    void setLegendTitle(const QString &title);
    // The factor from the fonts' point sizes to those written: a vector
    // document, whose points are the view's pixels, writes them in points
    // of the view's resolution.
    void setDocumentPointScale(double scale);
    // The colour legend: its numbers span start .. stop in the font.
    void setLegend(bool shown, bool standing, double start, double stop, const QFont &font);
    // While measuring, a draw places every text but renders none: its
    // texts' boxes are those planned.
    void setMeasuring(bool measuring);

    void draw() override;

    // The numbers of each numbered axis, the titles (the plot's, the
    // legend's, the axes') and the legend's numbers as last drawn.
    QList<QList<Text>> numbers() const { return m_numbers; }
    QList<Text> titles() const { return m_titles; }
    QList<Text> legendNumbers() const { return m_legendNumbers; }
    // The extents of the last draw.
    Extents extents() const { return Extents{m_room, m_textSizes}; }

    // The zoom factor and the shift (pixels) that bring the box and the axes'
    // texts of the last draw, as large as the zoom allows up to most, inside
    // the room the view keeps for them. False when nothing was drawn.
    bool fit(double most, double &zoom, QPointF &shift) const;
    // The scale about centre, at most most, and the shift bringing the
    // placed boxes together inside room, centred. A zoom by scale moves each
    // anchor away from centre by that factor, its box with it.
    static void fit(const QList<Placed> &placed, const QPointF &centre, const QRectF &room, double most,
                    double &scale, QPointF &shift);

private:
    struct Candidate
    {
        QString text;
        QRectF box;
        QPointF anchor;
    };

    // The numbers of the axis's major ticks as placed with its present count.
    QList<Candidate> numbersOf(const Qwt3D::Axis &axis, double unit, const QPointF &normal, double distance);
    // Numbers the axis and keeps the place of its title.
    void placeAxis(Qwt3D::Axis &axis, int direction);
    // Sets the room of the box and its texts, places the legend's bar and numbers it.
    void placeLegend();
    // Draws the text in the font with its box's lower left corner at the
    // box's; returns where the label drew it.
    Text write(const QString &text, const QRectF &box, const QFont &font, const Qwt3D::RGBA &color);
    QPointF onScreen(const Qwt3D::Triple &point);
    bool meetsWritten(const QRectF &box) const;

    Qwt3D::CoordinateSystem *m_coordinates;
    Qwt3D::ColorLegend *m_legend;
    double m_zUnit = 1.0;
    QString m_axisTitles[3];
    QFont m_axisTitleFont;
    QString m_plotTitle;
    QFont m_plotTitleFont;
    QString m_legendTitle;
    double m_documentPointScale = 1.0;
    bool m_measuring = false;
    bool m_legendShown = false;
    bool m_legendStanding = true;
    double m_legendStart = 0.0;
    double m_legendStop = 0.0;
    QFont m_legendFont;

    QList<QList<Text>> m_numbers;
    QList<Text> m_titles;
    QList<Text> m_legendNumbers;
    QList<QSizeF> m_textSizes;
    QList<QRectF> m_written;
    QList<Candidate> m_pendingTitles;
    QList<Placed> m_placed;
    QPointF m_centre;
    QRectF m_room;
    // A label with what it was last set to: a label renders its text again
    // whenever its font, colour or text is set, so they are set only when
    // they change. A draw writes its texts in the order of the last one.
    struct Slot
    {
        Qwt3D::Label label;
        QString family;
        int pointSize = -1;
        int weight = -1;
        bool italic = false;
        Qwt3D::RGBA color{-1.0, -1.0, -1.0, -1.0};
        QString text;
    };
    std::vector<Slot> m_labels;
    size_t m_used = 0;
};
