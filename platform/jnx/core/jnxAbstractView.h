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
    virtual void clear();
    virtual QWidget *widget();

public slots:
    // Redraws the view; nothing by default.
    virtual void update();

protected:
    // The pieces writeContent() hands, joined: content() of a view that
    // writes its text in pieces.
    QString writtenContent() const;

    jnxAbstractView(jnxAbstractViewPrivate &dd, QObject *parent);
    jnxAbstractView(jnxAbstractViewPrivate &dd, const jnxAbstractView &other);

private:
    JNX_DECLARE_PRIVATE(jnxAbstractView)
};
