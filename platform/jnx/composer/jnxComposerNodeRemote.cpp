#include "jnxComposerNodeRemote.h"

jnxComposerNodeRemote::jnxComposerNodeRemote() = default;

jnxComposerNodeRemote::~jnxComposerNodeRemote() = default;

QString jnxComposerNodeRemote::type() const
{
    return QStringLiteral("remote");
}

void jnxComposerNodeRemote::setComposition(const QDomDocument &composition)
{
    m_composition = composition;
}

QDomDocument jnxComposerNodeRemote::composition() const
{
    return m_composition;
}
