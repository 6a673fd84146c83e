/*
 * Joins the composer tab, which reads and writes the project, to a watcher that tracks changes on
 * the form pages. A read or save ending in FileDone goes through becomeFile(), which stores path
 * and form and resets the watcher. Any other outcome leaves the stored form alone, and only an
 * incomplete read clears the path.
 */
#include "velorinProjectDocument.h"

#include "velorinProjectChangeWatcher.h"

class velorinProjectDocumentPrivate
{
public:
    velorinComposerTab *composer = nullptr;
    velorinProjectChangeWatcher *changes = nullptr;
    // The project's file and form.
    QString file;
    jnxComposerWriter::Type type = jnxComposerWriter::Ascii;
};

velorinProjectDocument::velorinProjectDocument(velorinComposerTab *composer, const QList<QWidget *> &pages,
                                               QObject *parent)
    : velorinDocument(parent), d(new velorinProjectDocumentPrivate)
{
    d->composer = composer;
    // Owned as a child of this object, so the destructor deletes only d.
    d->changes = new velorinProjectChangeWatcher(this);
    for (QWidget *page : pages)
        d->changes->addPage(page);
    connect(composer, &velorinComposerTab::runStarted, d->changes, &velorinProjectChangeWatcher::markChanged);
    connect(d->changes, &velorinProjectChangeWatcher::changed, this, &velorinDocument::stateChanged);
    // A run's end may have drawn into the pages' views, the Composer page's included.
    connect(composer, &velorinComposerTab::updatePlotTitles, this, &velorinDocument::stateChanged);
}

velorinProjectDocument::~velorinProjectDocument()
{
    delete d;
}

velorinDocument::FileResult velorinProjectDocument::read(const QString &path)
{
    const FileResult opened = d->composer->compositionOpen(path, velorinComposerTab::ProjectsOnly);
    if (opened.outcome == velorinComposerTab::FileDone) {
        becomeFile(path, opened.type);
    } else if (opened.outcome == velorinComposerTab::FileIncomplete) {
        // Cleared before markChanged(), whose signal is passed on as stateChanged(): a slot that
        // then asks for fileName() must already get the empty name.
        d->file.clear();
        d->changes->markChanged();
    }
    return opened;
}

velorinDocument::FileResult velorinProjectDocument::save(const QString &path, jnxComposerWriter::Type form)
{
    const FileResult saved = d->composer->compositionSave(path, form, velorinComposerTab::DataOnlyComposition);
    if (saved.outcome == velorinComposerTab::FileDone)
        becomeFile(path, form);
    return saved;
}

void velorinProjectDocument::becomeFile(const QString &path, jnxComposerWriter::Type form)
{
    d->file = path;
    d->type = form;
    // Reset before the signal, so that a slot asking isChanged() gets false.
    d->changes->reset();
    emit stateChanged();
}

QString velorinProjectDocument::fileName() const
{
    return d->file;
}

jnxComposerWriter::Type velorinProjectDocument::fileType() const
{
    return d->type;
}

bool velorinProjectDocument::isChanged() const
{
    return d->changes->isChanged();
}

void velorinProjectDocument::settle()
{
    // Takes the current draw counts as the new baseline; file and form stay, and stateChanged() is
    // not emitted.
    d->changes->reset();
}
