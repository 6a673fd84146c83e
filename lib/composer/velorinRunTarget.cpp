/*
 * Resolves a run's file names by making them absolute with velorinRunFiles::absolute() and handing
 * them to jnxWriteTarget. What the base class returns is wrapped again through the private
 * constructor, so callers keep this type and its quoted link text.
 */
#include "velorinRunTarget.h"

#include "velorinRunFiles.h"
#include "velorinShownPath.h"

velorinRunTarget::velorinRunTarget() = default;

velorinRunTarget::velorinRunTarget(const jnxWriteTarget &target) : jnxWriteTarget(target) {}

velorinRunTarget velorinRunTarget::resolve(const QString &folder, const QString &name)
{
    return velorinRunTarget(jnxWriteTarget::resolve(velorinRunFiles::absolute(folder, name)));
}

velorinRunTarget velorinRunTarget::held(const QString &folder, const QString &name)
{
    return velorinRunTarget(jnxWriteTarget::held(velorinRunFiles::absolute(folder, name)));
}

QString velorinRunTarget::shownLinks() const
{
    return linkText(velorinShownPath::quoted);
}

velorinRunTarget velorinRunTarget::withLinksAccepted() const
{
    return velorinRunTarget(jnxWriteTarget::withLinksAccepted());
}
