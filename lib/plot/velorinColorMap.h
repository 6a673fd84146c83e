#pragma once

#include <qwt_color_map.h>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

class velorinColorMapPrivate;

// A linear colour map built from a named palette or from a list of colours
// spread evenly over 0 to 1; its static side hands out the fixed panel of
// fifteen curve colours.
class velorinColorMap : public QwtLinearColorMap
{
public:
    velorinColorMap();
    explicit velorinColorMap(const QString &name);
    ~velorinColorMap() override;

    // Stores the palette name and rebuilds the map from it (unknown names give Jet).
    void setName(const QString &name);
    void init();
    // Rebuilds the colour stops from the colours.
    void update();

    QVector<QColor> colorMap() const;
    void setColorMap(const QVector<QColor> &colors);

    // Each replaces the colours by its palette; none calls update().
    void setColorGray();
    void setColorJet();
    void setColorLines();
    void setColorSandyShades();
    void setColorCandleLight();
    void setColorTango();
    void setColorColdHot();
    void setColorSpectral();

    // A palette for n classes, optionally led by white.
    void chooseColor(const int &n, const bool &withWhite);

    // The fifteen panel colour names ("#rrggbb"), in panel order.
    static QStringList colorsPanel();
    // n panel names, cycling through the panel forwards or backwards.
    static QStringList randomColors(int n, bool reverse);

private:
    velorinColorMap(const velorinColorMap &) = delete;
    velorinColorMap &operator=(const velorinColorMap &) = delete;

    velorinColorMapPrivate *d;
};
