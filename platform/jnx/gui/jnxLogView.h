#pragma once

#include <jnxQuote.h>

#include <QWidget>

#include <memory>

class jnxLogViewPrivate;

// The framework logger's messages, live: every message the logger writes,
// from any thread, is appended on the GUI thread as one or more lines of a
// read-only text. A message is kept by its first maximumMessageLength
// characters (cut with "…"), and the oldest lines go beyond maximumLines:
// the view holds no more than their product whatever is logged. Clear
// empties it.
class jnxLogView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumLines = 5000;
    static constexpr int maximumMessageLength = jnxMessageLength;

    explicit jnxLogView(QWidget *parent = nullptr);
    ~jnxLogView() override;

    // The shown text, one line a line.
    QString text() const;

public slots:
    void clear();

private:
    void flush();

    std::shared_ptr<jnxLogViewPrivate> d;
};
