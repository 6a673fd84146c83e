#pragma once

#include "jnxAbstractView.h"
#include "jnxComposerNodeLeaf.h"

#include <functional>

class jnxComposerNodeFilePrivate;

// Data node "file": a file name, emitted as text on output 0. When its value
// names a view filed in the view factory, the node carries that view's data
// text (its content()): capture() takes it on the GUI thread (the reader does
// so when it builds the composition, and the document keeps it in a content
// element), and run() emits it in place of the name. value() stays the name.
// A node writes the content it carries; one that follows its view (a
// composition built only to be written from what the views show) writes
// the view's content as it is at the write.
class jnxComposerNodeFile : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeFile();
    ~jnxComposerNodeFile() override;

    QString type() const override;
    QString titleHint() const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    QString value() const;

    // Takes the content of the view filed under value(), when there is one
    // and it shows something; otherwise the carried content stays.
    void capture();
    // Takes the content of its view anew, dropping what capture() took
    // before (the view may show something else now); content given by
    // setContent() stays.
    void recapture();
    QString content() const;
    // The characters of the content, known without making it.
    int contentSize() const;
    // Whether writeContent() hands its view's content (false by default).
    void setFollowsView(bool follows);
    // Hands write, piece by piece (UTF-8), the content the node stands for:
    // the content it carries, if any; for a node that follows its view, the
    // view's when the view shows something (it takes none of it). False as
    // soon as write returns false.
    bool writeContent(const std::function<bool(const QByteArray &piece)> &write) const;
    // About the bytes writeContent() hands, known without formatting them:
    // for a node that follows its view, the view's hint when it has one;
    // else the size of the carried content.
    qint64 contentSizeHint() const;
    void setContent(const QString &content);
    // Content of ASCII text given as its bytes, kept as they are.
    void setContent(const QByteArray &ascii);
    // Content drawn into the view it names, as kept (the text is made from it
    // when asked for, on any thread); counts as taken from the view, as
    // capture() takes it. Nothing drawn leaves the content as it is.
    void setContent(const jnxAbstractView::Drawing &drawn);
    // The content as the bytes of ASCII text when it was given so, or made
    // from a view's drawing; null otherwise.
    QByteArray asciiContent() const;
    // Whether value is the text run() emitted, and that text the content:
    // empty when the content is kept as bytes and every receiver reads those
    // (see jnxComposerNode::readsAsciiContent()).
    bool emitsContent(const QString *value) const;
    // Drops the carried content: run() emits the name again.
    void clearContent();
    bool hasContent() const;

private:
    jnxComposerNodeFilePrivate *d;
};
