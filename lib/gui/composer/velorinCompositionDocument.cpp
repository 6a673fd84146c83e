/*
 * Forwards the document operations to the composer tab and turns the tab's modified and replaced
 * signals into its own stateChanged(), keeping no copy of file name, type or changed state, so
 * each question is answered with the tab's present state.
 */
#include "velorinCompositionDocument.h"

class velorinCompositionDocumentPrivate
{
public:
    // Not owned: the destructor leaves the page alone, and the page must outlive the calls made
    // here.
    velorinComposerTab *page = nullptr;
};

velorinCompositionDocument::velorinCompositionDocument(velorinComposerTab *page, QObject *parent)
    : velorinDocument(parent), d(new velorinCompositionDocumentPrivate)
{
    d->page = page;
    connect(page, &velorinComposerTab::compositionModified, this, &velorinDocument::stateChanged);
    connect(page, &velorinComposerTab::compositionReplaced, this, &velorinDocument::stateChanged);
}

velorinCompositionDocument::~velorinCompositionDocument()
{
    delete d;
}

velorinDocument::FileResult velorinCompositionDocument::read(const QString &path)
{
    const FileResult opened = d->page->open(path);
    // Sent whatever open() returned, so listeners ask for the state again after a failed load too.
    emit stateChanged();
    return opened;
}

velorinDocument::FileResult velorinCompositionDocument::save(const QString &path, jnxComposerWriter::Type type)
{
    const FileResult saved = d->page->save(path, type);
    emit stateChanged();
    return saved;
}

QString velorinCompositionDocument::fileName() const
{
    return d->page->fileName();
}

jnxComposerWriter::Type velorinCompositionDocument::fileType() const
{
    return d->page->fileType();
}

bool velorinCompositionDocument::isChanged() const
{
    return d->page->isComposerModified() && d->page->holdsComposition();
}

void velorinCompositionDocument::finishEdits()
{
    d->page->finishEdits();
}

void velorinCompositionDocument::settle()
{
    d->page->setModified(false);
}
