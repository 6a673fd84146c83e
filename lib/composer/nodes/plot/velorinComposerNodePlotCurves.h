#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodePlotCurvesPrivate;

// Builds one plot curve per pair of x and y vectors (single vectors, lists of
// vectors, or the curves text data of the File input) and emits the list.
// The node owns its curves; they are made, changed and deleted on the GUI
// thread, where the plot views draw them.
class velorinComposerNodePlotCurves : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodePlotCurves();
    ~velorinComposerNodePlotCurves() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;

    // A stop request drops the drawing still waiting for the GUI thread.
    void run() override;
    // The File input reads a content kept as bytes as it is.
    bool readsAsciiContent(const jnxComposerTransmitter *input) const override;

    // True while one of its curves is drawn by a plot (GUI thread).
    bool isShown() const;

    // A name of an existing file is read as the file form, any other text as
    // the inline form; the curves found are appended to the run's vectors
    // (those of the inline form as points, kept in place as the curves' samples).
    bool open(const QString &text);
    bool readFile(const QString &fileName);
    bool readContent(const QString &content);
    // The inline form in UTF-8.
    bool readContent(const QByteArray &content);

private:
    velorinComposerNodePlotCurvesPrivate *d;
};
