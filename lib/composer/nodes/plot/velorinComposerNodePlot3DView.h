#pragma once

#include "velorinComposerNodeView.h"

template <typename T>
class jnxContainerVector;
class velorinComposerNodePlot3DViewPrivate;

// Shows a surface z = f(x, y) in a 3-D view. The coordinates come from the
// surface text data of the File input, from a structured grid and a z vector,
// or from three vectors; the node draws its own copy of them, so a producer
// refilling its vectors never changes what the view reads. A time step
// refreshed while the view still draws the previous one passes undrawn (the
// run does not wait for the window); the last such surface is shown when the
// node goes, unless a later one was drawn or the node was asked to stop.
class velorinComposerNodePlot3DView : public velorinComposerNodeView
{
    Q_OBJECT

public:
    velorinComposerNodePlot3DView();
    ~velorinComposerNodePlot3DView() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    bool isAbstractView() const override;
    QString abstractViewType() const override;
    // No, on a pass whose Time input holds no time or one below 0 (a time
    // step that a time condition lets pass undrawn): onRun() would return at
    // once.
    bool queuesRun() const override;
    // Also drops the view's redraw still queued: after a stop the window
    // turns to the run's end at once.
    void requestStop() override;

    // Reads the File input, when linked, then has onRun() show the surface.
    void run() override;
    // A name of an existing file is read as the file form, any other text as
    // the inline form, into the node's own three vectors.
    bool open(const QString &text);
    bool readFile(const QString &fileName);
    bool readContent(const QString &content);

public slots:
    void onRun() override;

private:
    // The three vectors of the Grid and Vector inputs; null when nothing is
    // to be drawn, else the reason, empty when there is none to tell.
    const char *surfaceInputs(const jnxContainerVector<double> *&x, const jnxContainerVector<double> *&y,
                              const jnxContainerVector<double> *&z);

    velorinComposerNodePlot3DViewPrivate *d;
};
