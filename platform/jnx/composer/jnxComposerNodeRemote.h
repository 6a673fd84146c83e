#pragma once

#include "jnxComposerNodeComposite.h"

#include <QDomDocument>

// A composite meant to be evaluated elsewhere. The host hands it the XML of
// its own composite before each run (setComposition); this framework has no
// remote evaluator, so the evaluator runs the composite's nodes locally, in
// place, like any composite scope.
class jnxComposerNodeRemote : public jnxComposerNodeComposite
{
public:
    jnxComposerNodeRemote();
    ~jnxComposerNodeRemote() override;

    QString type() const override;

    void setComposition(const QDomDocument &composition);
    QDomDocument composition() const;

private:
    QDomDocument m_composition;
};
