#pragma once

#include <QSplitter>

class velorinScrollArea;

// A page's form beside its view: the form takes the width its columns need
// at the page's height when the view keeps three fifths of the width and
// its least width beside them, else the width of one column; the view takes
// the rest.
// Each resize and each change of the form fits the two again.
class velorinFormSplitter : public QSplitter
{
    Q_OBJECT

public:
    velorinFormSplitter(velorinScrollArea *form, QWidget *view, QWidget *parent = nullptr);
    ~velorinFormSplitter() override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
};
