#pragma once

#include <QPointer>

class QLineEdit;

// A composition stored from the fields, as the pages show them: while one
// lives on the GUI thread, an empty field reads through
// velorinTabForm::number() as NaN, which the composition stores as an
// empty value, and the first field read whose text is no finite number is
// noted: the composition would hold 0 where the user sees that text.
class velorinFieldAudit
{
public:
    velorinFieldAudit();
    ~velorinFieldAudit();

    velorinFieldAudit(const velorinFieldAudit &) = delete;
    velorinFieldAudit &operator=(const velorinFieldAudit &) = delete;

    // True when every field read held a number; otherwise shows the run
    // check's message for the first that did not, followed by `refused`, and
    // gives false.
    bool accept(const QString &refused) const;

    // Whether an audit lives.
    static bool active();
    // Called for every field read while an audit lives.
    static void note(const QLineEdit *field, bool whole);

private:
    velorinFieldAudit *outer = nullptr;
    QPointer<const QLineEdit> first;
    bool firstWhole = false;
};
