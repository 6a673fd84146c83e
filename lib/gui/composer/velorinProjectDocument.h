#pragma once

#include "velorinDocument.h"

#include <QList>

class QWidget;
class velorinProjectDocumentPrivate;

// The project of the four analysis pages: their forms and what their views
// show, read from and written to a project file through the Composer page
// (compositionOpen() with ProjectsOnly, compositionSave() of the data-only
// composition). It changes with an edit of the pages' forms, a run started,
// and a draw into their views, whoever drew it (see
// velorinProjectChangeWatcher). A project the tabs hold in part (its graphs
// stopped or failed) has no file and counts as changed: a save must not
// write that part over the file, nor the tabs over the project they held.
class velorinProjectDocument : public velorinDocument
{
    Q_OBJECT

public:
    velorinProjectDocument(velorinComposerTab *composer, const QList<QWidget *> &pages, QObject *parent = nullptr);
    ~velorinProjectDocument() override;

    FileResult save(const QString &path, jnxComposerWriter::Type type) override;
    QString fileName() const override;
    jnxComposerWriter::Type fileType() const override;
    bool isChanged() const override;
    void settle() override;

protected:
    FileResult read(const QString &path) override;

private:
    // The file is the project's, unchanged from now on.
    void becomeFile(const QString &path, jnxComposerWriter::Type type);

    velorinProjectDocumentPrivate *d;
};
