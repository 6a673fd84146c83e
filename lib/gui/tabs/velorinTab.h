#pragma once

#include "jnxComposerWriter.h"

#include <QFrame>

class velorinTabPrivate;

// The tab container of the main window: a tab widget with the pages
// "Electricity market", "Producer portfolio", "Probability density function
// analyse", "Hamilton-Jacobi-Bellman analyse", "Composer" and "Plot".
// The pages are empty and projects can neither be opened nor saved yet:
// compositionOpen() and compositionSave() do nothing and return false.
class velorinTab : public QFrame
{
    Q_OBJECT

public:
    explicit velorinTab(QWidget *parent = nullptr);
    ~velorinTab() override;

    // Loads the project file; true once it has been taken.
    bool compositionOpen(const QString &fileName);
    // Writes the project file in the given form; true once it has been written.
    bool compositionSave(const QString &fileName, jnxComposerWriter::Type type);

private:
    velorinTabPrivate *d;
};
