#pragma once

#include "jnxAbstractObject.h"

#include <functional>

class jnxAbstractView;

class jnxAbstractViewPrivate : public jnxAbstractObjectPrivate
{
public:
    explicit jnxAbstractViewPrivate(jnxAbstractView *q = nullptr);
    jnxAbstractViewPrivate(const jnxAbstractViewPrivate &other);
    ~jnxAbstractViewPrivate() override;

    // Changes of what the view shows (jnxAbstractView::drawCount()); a copy
    // starts at none.
    quint64 draws = 0;
};

class QWidget;

// Base of the framework's views. A view shows itself in widget().
class jnxAbstractView : public jnxAbstractObject
{
    Q_OBJECT

public:
    explicit jnxAbstractView(QObject *parent = nullptr);
    jnxAbstractView(const jnxAbstractView &other);
    ~jnxAbstractView() override;

    jnxAbstractView &operator=(const jnxAbstractView &other);

    // A text form of what the view shows; empty by default.
    virtual QString content() const;
    // Hands the text of content(), UTF-8 encoded, to write piece by piece,
    // each ending on a whole character, without holding it whole; false as
    // soon as write returns false. The base class hands content() in one
    // piece. Called on any thread while nothing changes what the view shows.
    virtual bool writeContent(const std::function<bool(const QByteArray &piece)> &write) const;
    // About the bytes writeContent() would hand, known without formatting
    // them, for a write's progress; 0, unknown, by default. Called as
    // writeContent() is.
    virtual qint64 contentSizeHint() const;

    // What a view drew, kept apart from it: write hands its text as
    // writeContent() would have handed it then, on any thread, whatever the
    // view shows later. False when there is nothing.
    struct Drawing
    {
        std::function<bool(const std::function<bool(const QByteArray &piece)> &write)> write;
        // About the bytes write hands, known without formatting them.
        qint64 sizeHint = 0;
        explicit operator bool() const { return bool(write); }
    };
    // How many times what the view shows changed (a draw into it, a clear):
    // knowing whether it was drawn since costs no formatting. Window thread.
    quint64 drawCount() const;
    // What was drawn into the view while its count went past mark, as it
    // shows now: by default all it shows, once drawn since; nothing when it
    // was not. Window thread.
    virtual Drawing drawnSince(quint64 mark) const;
    virtual void clear();
    virtual QWidget *widget();

public slots:
    // Redraws the view; nothing by default.
    virtual void update();

protected:
    // What the view shows changed: raises drawCount().
    void noteDrawn();
    // The pieces writeContent() hands, joined: content() of a view that
    // writes its text in pieces.
    QString writtenContent() const;

    jnxAbstractView(jnxAbstractViewPrivate &dd, QObject *parent);
    jnxAbstractView(jnxAbstractViewPrivate &dd, const jnxAbstractView &other);

private:
    JNX_DECLARE_PRIVATE(jnxAbstractView)
};
