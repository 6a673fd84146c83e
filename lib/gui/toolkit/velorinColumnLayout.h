#pragma once

#include <QLayout>

class velorinColumnLayoutPrivate;

// Lays its items out top to bottom in columns as tall as its height: an item
// that would end below the bottom starts the next column to the right. The
// columns are as wide as their widest item and stand centred side by side.
// It needs the width of its widest item, and given a width it needs the
// least height at which its columns fit in that width; given a height it
// prefers the width its columns take then. Hidden items take no place.
class velorinColumnLayout : public QLayout
{
    Q_OBJECT

public:
    explicit velorinColumnLayout(QWidget *parent = nullptr);
    ~velorinColumnLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    // The width of the columns at that height, margins included; one column
    // for a height that leaves no room inside the margins (not known yet).
    int widthForHeight(int height) const;

private:
    velorinColumnLayoutPrivate *d;
};
