/*
 * Recurses through nested composites and calls two hooks that do nothing unless overridden, so a
 * subclass takes only the one it needs.
 */
#include "velorinCompositionVisitor.h"

#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeControl.h>

velorinCompositionVisitor::~velorinCompositionVisitor() = default;

void velorinCompositionVisitor::walk(jnxComposerSceneNodeComposite *composite)
{
    visitComposite(composite);
    for (jnxComposerSceneNode *node : composite->nodes()) {
        if (auto *inner = dynamic_cast<jnxComposerSceneNodeComposite *>(node))
            walk(inner);
        else if (auto *control = dynamic_cast<jnxComposerSceneNodeControl *>(node))
            for (jnxComposerSceneNodeComposite *block : control->blocks())
                walk(block);
        else
            visitNode(node);
    }
}

void velorinCompositionVisitor::visitComposite(jnxComposerSceneNodeComposite *) {}

void velorinCompositionVisitor::visitNode(jnxComposerSceneNode *) {}
