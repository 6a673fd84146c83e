/*
 * Gives views a text form that can be read whole, handed out in pieces or kept as a snapshot, plus
 * a count of draws that tells whether a snapshot is worth taking. By default the text is empty and
 * there is no widget, so subclasses supply both.
 */
#include "jnxAbstractView.h"

jnxAbstractViewPrivate::jnxAbstractViewPrivate(jnxAbstractView *q) : jnxAbstractObjectPrivate(q) {}

jnxAbstractViewPrivate::jnxAbstractViewPrivate(const jnxAbstractViewPrivate &other) : jnxAbstractObjectPrivate(other) {}

jnxAbstractViewPrivate::~jnxAbstractViewPrivate() = default;

jnxAbstractView::jnxAbstractView(QObject *parent) : jnxAbstractObject(*new jnxAbstractViewPrivate(this), parent) {}

jnxAbstractView::jnxAbstractView(const jnxAbstractView &other) : jnxAbstractObject(*new jnxAbstractViewPrivate(*other.d_func()), other) {}

jnxAbstractView::jnxAbstractView(jnxAbstractViewPrivate &dd, QObject *parent) : jnxAbstractObject(dd, parent) {}

jnxAbstractView::jnxAbstractView(jnxAbstractViewPrivate &dd, const jnxAbstractView &other) : jnxAbstractObject(dd, other) {}

jnxAbstractView::~jnxAbstractView() = default;

jnxAbstractView &jnxAbstractView::operator=(const jnxAbstractView &other)
{
    jnxAbstractObject::operator=(other);
    return *this;
}

QString jnxAbstractView::content() const
{
    return QString();
}

bool jnxAbstractView::writeContent(const std::function<bool(const QByteArray &)> &write) const
{
    const QString text = content();
    // Empty text counts as success without write being called.
    return text.isEmpty() || write(text.toUtf8());
}

// A view whose content() calls this must override writeContent(): the base version calls
// content(), and the two would recurse without end.
QString jnxAbstractView::writtenContent() const
{
    QByteArray text;
    writeContent([&text](const QByteArray &piece) {
        text += piece;
        return true;
    });
    return QString::fromUtf8(text);
}

qint64 jnxAbstractView::contentSizeHint() const
{
    return 0;
}

quint64 jnxAbstractView::drawCount() const
{
    return d_func()->draws;
}

void jnxAbstractView::noteDrawn()
{
    ++d_func()->draws;
}

// The mark is an earlier drawCount(). With mark 3, a count still at 3 gives nothing, while a count
// of 4 gives the whole content, not just the latest draw.
jnxAbstractView::Drawing jnxAbstractView::drawnSince(quint64 mark) const
{
    if (drawCount() <= mark)
        return {};
    const QByteArray text = content().toUtf8();
    if (text.isEmpty())
        return {};
    // The function holds its own copy of the text and no pointer to the view, so it stays valid
    // after the view changes or is destroyed.
    return {[text](const std::function<bool(const QByteArray &)> &write) { return write(text); }, text.size()};
}

void jnxAbstractView::clear() {}

QWidget *jnxAbstractView::widget()
{
    return nullptr;
}

void jnxAbstractView::update() {}
