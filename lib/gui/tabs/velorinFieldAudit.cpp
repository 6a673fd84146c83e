/*
 * Audits nest on the GUI thread as a linked stack: current points at the innermost one, outer at
 * the one it hides, and note() records a field in the innermost alone.
 */
#include "velorinFieldAudit.h"

#include "velorinTabForm.h"

#include <QLineEdit>

namespace {

// The innermost audit alive; audits live on the GUI thread only.
velorinFieldAudit *current = nullptr;

} // namespace

velorinFieldAudit::velorinFieldAudit() : outer(current)
{
    current = this;
}

velorinFieldAudit::~velorinFieldAudit()
{
    // Audits must end in the reverse order of their start, or current would be left pointing at a
    // destroyed one.
    current = outer;
}

bool velorinFieldAudit::accept(const QString &refused) const
{
    if (!first)
        return true;
    velorinTabForm::critical(velorinTabForm::refusal(first, firstBox, firstWhole, firstMinimum, firstMaximum)
                             + QLatin1Char('\n') + refused);
    return false;
}

bool velorinFieldAudit::active()
{
    return current;
}

void velorinFieldAudit::note(const QLineEdit *field, const QString &box, bool whole, long long minimum,
                             long long maximum)
{
    // A field already noted ends the call here, so accept() names the earliest refusal.
    if (!current || current->first || field->text().trimmed().isEmpty()
        || velorinTabForm::refusal(field, QString(), whole, minimum, maximum).isNull())
        return;
    current->first = field;
    current->firstBox = box;
    current->firstWhole = whole;
    current->firstMinimum = minimum;
    current->firstMaximum = maximum;
}
