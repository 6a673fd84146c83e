#pragma once

#include <QListWidget>

// The views filed with the view factory, one entry per name, with the view's
// description as tool tip. An entry can be dragged onto a jnxViewLayout,
// which then shows that view.
class jnxViewList : public QListWidget
{
    Q_OBJECT

public:
    explicit jnxViewList(QWidget *parent = nullptr);
    ~jnxViewList() override;

    // The drag format of an entry: the view's name as UTF-8.
    static QString mimeType();

public slots:
    // Lists the views filed now; the current entry stays current while its view is filed.
    void updateTitles();

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> items) const override;
};
