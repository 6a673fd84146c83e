#pragma once

#include <QObject>

// Keeps the news that a modal dialog opened or closed from the pages of the
// tab container that are not shown. Qt passes it, one event each, to every
// widget of the window; the hidden pages, thousands of fields and plots, make
// no use of it, and passing it through them made the closing of every run's
// dialog cost several milliseconds of the GUI thread. Installed on each page.
class velorinHiddenPageFilter : public QObject
{
    Q_OBJECT

public:
    explicit velorinHiddenPageFilter(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
};
