#pragma once

#include "velorinComposerTab.h"

#include <QObject>
#include <QString>

// One document of the window, with its file, its form and whether it changed
// since it was opened or saved: the project of the analysis pages or the
// composition of the "Composer" page. Its open and save give their outcome
// (done, in part, failed, cancelled, refused) and keep the document's state;
// what the user is asked or told around them is the window's.
class velorinDocument : public QObject
{
    Q_OBJECT

public:
    using FileResult = velorinComposerTab::FileResult;

    explicit velorinDocument(QObject *parent = nullptr);

    // Reads the file as the document; once read whole it is the document's
    // file, in the form read, and unchanged; the names of files it holds are
    // taken against its folder.
    FileResult open(const QString &path);
    // Writes the document to the file in that form; once written it is the
    // document's file, in that form, and unchanged.
    virtual FileResult save(const QString &path, jnxComposerWriter::Type type) = 0;
    // The document's file (none: an empty name) and the form its save writes.
    virtual QString fileName() const = 0;
    virtual jnxComposerWriter::Type fileType() const = 0;
    // The file name without its folder, "untitled" without one.
    QString name() const;
    // The document changed since it was opened or saved, as known now.
    virtual bool isChanged() const = 0;
    // Ends an edit under way whose text is not the document's yet (the node
    // editor's field), so that isChanged() counts it.
    virtual void finishEdits();
    // The user agreed to drop the changes: the document counts as unchanged
    // until it changes again.
    virtual void settle() = 0;

signals:
    // The file, the form or the changed state may differ: the title follows.
    void stateChanged();

protected:
    virtual FileResult read(const QString &path) = 0;
};
