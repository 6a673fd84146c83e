#pragma once

#include <QDateEdit>

// A date edit picked from a pop-up calendar with its grid shown; it takes no
// keyboard focus and shows the locale's short date form with a four-digit year.
class velorinDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    velorinDateEdit(const QDate &date, QWidget *parent = nullptr);
    explicit velorinDateEdit(QWidget *parent = nullptr);
    ~velorinDateEdit() override;

protected:
    // Only with focus: else the wheel goes on to the parent (a panel scrolls).
    void wheelEvent(QWheelEvent *event) override;

private:
    void setUp();
};
