#pragma once

#include <jnxWriteTarget.h>

// A file a run is to write, resolved once (jnxWriteTarget), a relative name
// taken against the document's folder. The question about the file, its
// grant and the run's commit all go by this one resolution: a name that
// later stands for something else (a link put in its place, another file,
// another folder) is refused, never followed, and a link on its way is
// written through only once the user agreed to it.
class velorinRunTarget : public jnxWriteTarget
{
public:
    // A null target: nothing resolved.
    velorinRunTarget();

    // Resolves name now, a relative name taken against folder.
    static velorinRunTarget resolve(const QString &folder, const QString &name);
    // As resolve(), the target held for the name when there is one
    // (jnxWriteTarget::held()).
    static velorinRunTarget held(const QString &folder, const QString &name);

    // The links on its way in words, their paths as the user is shown them
    // (velorinShownPath); empty without links.
    QString shownLinks() const;
    velorinRunTarget withLinksAccepted() const;

private:
    explicit velorinRunTarget(const jnxWriteTarget &target);
};
