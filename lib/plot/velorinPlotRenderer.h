#pragma once

#include <QSize>
#include <QString>

class velorinPlotRendererPrivate;
class velorinPlotView;

// Writes a 2-D plot view into a PDF, PostScript, SVG or image file chosen by
// the suffix of the path, on a page of the given size in millimetres at 85
// dpi, whole or not at all (see jnxWholeFile).
class velorinPlotRenderer
{
public:
    velorinPlotRenderer();
    ~velorinPlotRenderer();

    void setView(velorinPlotView *view);
    void setPath(const QString &path);
    // Page size in millimetres.
    void setSize(const QSize &size);

    // False, with why in errorString() and nothing written, without a view,
    // with an empty size or an unknown suffix, or when the file cannot be
    // written.
    bool render();
    QString errorString() const;

private:
    velorinPlotRenderer(const velorinPlotRenderer &) = delete;
    velorinPlotRenderer &operator=(const velorinPlotRenderer &) = delete;

    velorinPlotRendererPrivate *d;
};
