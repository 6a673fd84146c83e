#pragma once

class jnxComposerSceneNode;
class jnxComposerSceneNodeComposite;

// The one walk over a composition: a composite, then, depth first, every
// composite and loop body inside it. A subclass says what it does with each
// composite (its edges, say) and with each other node.
class velorinCompositionVisitor
{
public:
    virtual ~velorinCompositionVisitor();

    void walk(jnxComposerSceneNodeComposite *composite);

protected:
    // Each composite and loop body, before its nodes.
    virtual void visitComposite(jnxComposerSceneNodeComposite *composite);
    // Each node that is neither a composite nor a loop.
    virtual void visitNode(jnxComposerSceneNode *node);
};
