#pragma once

#include "jnxComposerNodeComposite.h"

#include <QDomDocument>

#include <memory>

class jnxComposerNodeRemotePrivate;
class jnxComposerSceneNodeComposite;

// A composite meant to be evaluated elsewhere, as the document of its own
// composite. The host names that composite before each run
// (setComposition); the document is built only when composition() asks for
// it, within the writer's bounds and the run's memory budget
// (jnxComposerMemoryBudget), and its bytes stay reserved while the node or
// a caller holds it. This framework has no remote evaluator: the evaluator
// runs the composite's nodes locally, in place, like any composite scope,
// and asks for no document.
class jnxComposerNodeRemote : public jnxComposerNodeComposite
{
public:
    // What the document of a composite costs, at most, for each byte of its
    // text: the text, its characters and the document's nodes.
    static constexpr qint64 bytesPerCharacter = 64;

    jnxComposerNodeRemote();
    ~jnxComposerNodeRemote() override;

    QString type() const override;

    // The scene's composite of this node (it owns the node).
    void setComposition(const jnxComposerSceneNodeComposite *composite);
    // The document of the composite's contents as it stood when first asked
    // for since setComposition(); null when there is no composite, or when
    // its text would not read back or its document would pass the budget,
    // which a level-256 message then says. Its bytes stay reserved until the
    // node and every caller let go of it: keep the pointer, not a copy of
    // the document.
    std::shared_ptr<const QDomDocument> composition() const;

private:
    jnxComposerNodeRemotePrivate *d;
};
