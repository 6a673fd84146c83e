#pragma once

#include <QPointer>

class QLineEdit;

// A composition stored from the fields, as the pages show them: while one
// lives on the GUI thread, the first field read whose text the tabs' rule
// refuses (velorinTabForm::refusal()) is noted, save an empty one, which
// holds no value yet: the composition would hold what the user never typed.
class velorinFieldAudit
{
public:
    velorinFieldAudit();
    ~velorinFieldAudit();

    velorinFieldAudit(const velorinFieldAudit &) = delete;
    velorinFieldAudit &operator=(const velorinFieldAudit &) = delete;

    // True when every field read held its value; otherwise shows the run
    // check's message for the first that did not, followed by `refused`, and
    // gives false.
    bool accept(const QString &refused) const;

    // Whether an audit lives.
    static bool active();
    // Called for every field read while an audit lives.
    static void note(const QLineEdit *field, const QString &box, bool whole, long long minimum, long long maximum);

private:
    velorinFieldAudit *outer = nullptr;
    QPointer<const QLineEdit> first;
    QString firstBox;
    bool firstWhole = false;
    long long firstMinimum = 0;
    long long firstMaximum = 0;
};
