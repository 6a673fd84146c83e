#pragma once

#include "velorinDocument.h"

class velorinCompositionDocumentPrivate;

// The composition of the "Composer" page: the host's, with the file and the
// form the host keeps and the changed state of its scene. Its open loads the
// file into the page only, its save writes what the page holds (see
// velorinComposerTab::open() and save()). A page that holds no composition
// counts as unchanged.
class velorinCompositionDocument : public velorinDocument
{
    Q_OBJECT

public:
    explicit velorinCompositionDocument(velorinComposerTab *page, QObject *parent = nullptr);
    ~velorinCompositionDocument() override;

    FileResult save(const QString &path, jnxComposerWriter::Type type) override;
    QString fileName() const override;
    jnxComposerWriter::Type fileType() const override;
    bool isChanged() const override;
    void finishEdits() override;
    void settle() override;

protected:
    FileResult read(const QString &path) override;

private:
    velorinCompositionDocumentPrivate *d;
};
