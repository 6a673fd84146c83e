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
    current = outer;
}

bool velorinFieldAudit::accept(const QString &refused) const
{
    if (!first)
        return true;
    velorinTabForm::critical(velorinTabForm::rejection(first, QString(), !firstWhole) + QLatin1Char('\n') + refused);
    return false;
}

bool velorinFieldAudit::active()
{
    return current;
}

void velorinFieldAudit::note(const QLineEdit *field, bool whole)
{
    if (!current || current->first || field->text().trimmed().isEmpty() || velorinTabForm::holdsNumber(field, whole))
        return;
    current->first = field;
    current->firstWhole = whole;
}
