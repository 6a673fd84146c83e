#pragma once

#include "velorinPlot3DViewPrivate.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPolygonF>
#include <QSet>

// The coordinate box as the plot projects it: attached to the plot's
// coordinate system, it takes the plot's matrices at each paint.
class Plot3DBoxProbe : public Qwt3D::Drawable
{
public:
    explicit Plot3DBoxProbe(velorinPlot3DViewPrivate *plot) : m_plot(plot) { m_plot->coordinates()->attach(this); }
    ~Plot3DBoxProbe() override { m_plot->coordinates()->detach(this); }

    void draw() override
    {
        saveGLState();
        const Qwt3D::Triple a = m_plot->coordinates()->first();
        const Qwt3D::Triple b = m_plot->coordinates()->second();
        QPointF corner[8];
        for (int k = 0; k < 8; ++k) {
            const Qwt3D::Triple at = World2ViewPort(
                Qwt3D::Triple(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z));
            corner[k] = QPointF(at.x, viewport[3] - at.y);
        }
        // The box's outline is the union of its six faces.
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        m_outline = QPainterPath();
        m_outline.setFillRule(Qt::WindingFill);
        for (const auto &face : faces)
            m_outline.addPolygon(QPolygonF({corner[face[0]], corner[face[1]], corner[face[2]], corner[face[3]],
                                            corner[face[0]]}));
        restoreGLState();
    }

    QPainterPath outline() const { return m_outline; }

private:
    velorinPlot3DViewPrivate *m_plot;
    QPainterPath m_outline;
};

// Draws the surface and checks its texts as drawn: every axis numbered with
// two distinct numbers at least, every axis title set shown, the legend
// with two numbers at least when shown; every text whole inside the view,
// clear of every other and of the box.
inline void expectTextsReadable(velorinPlot3DViewPrivate *surface, bool legendShown)
{
    Plot3DBoxProbe probe(surface);
    surface->updateGL();
    using Text = velorinPlot3DTickPlanner::Text;
    QList<Text> texts;
    const QList<QList<Text>> axes = surface->tickPlanner.numbers();
    EXPECT_EQ(axes.size(), 3) << "numbered axes";
    for (const QList<Text> &numbers : axes) {
        QSet<QString> distinct;
        for (const Text &number : numbers)
            distinct << number.text;
        EXPECT_GE(distinct.size(), 2) << "numbers of an axis";
        texts << numbers;
    }
    QSet<QString> titles;
    for (const Text &title : surface->tickPlanner.titles())
        titles << title.text;
    for (const QString &title : {surface->axisTitleX, surface->axisTitleY, surface->axisTitleZ})
        if (!title.isEmpty()) {
            EXPECT_TRUE(titles.contains(title)) << title.toStdString() << " not shown";
        }
    texts << surface->tickPlanner.titles();
    const QList<Text> legend = surface->tickPlanner.legendNumbers();
    if (legendShown) {
        EXPECT_GE(legend.size(), 2) << "legend numbers";
    }
    texts << legend;

    const QRectF view(QPointF(0, 0), QSizeF(surface->size()));
    for (int i = 0; i < texts.size(); ++i) {
        const std::string name = texts[i].text.toStdString();
        EXPECT_TRUE(view.contains(texts[i].box)) << name << " leaves the view";
        EXPECT_FALSE(probe.outline().intersects(texts[i].box)) << name << " over the box";
        for (int j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i].box.intersects(texts[j].box)) << name << " and " << texts[j].text.toStdString() << " at " << texts[i].box.x() << "," << texts[i].box.y() << " "
                << texts[i].box.width() << "x" << texts[i].box.height() << " and " << texts[j].box.x() << ","
                << texts[j].box.y() << " " << texts[j].box.width() << "x" << texts[j].box.height();
    }
}
