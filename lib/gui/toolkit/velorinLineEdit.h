#pragma once

#include <QLineEdit>

// A right-aligned line edit without the Mac focus rectangle; it is typed into.
class velorinLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The text is inserted, so the cursor stands after it.
    explicit velorinLineEdit(const QString &text, QWidget *parent = nullptr);
    ~velorinLineEdit() override;
};
