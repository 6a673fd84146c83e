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

private:
    void setUp();
};
