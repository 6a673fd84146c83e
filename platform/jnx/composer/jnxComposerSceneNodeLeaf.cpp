/*
 * Passes the wrapped node to the base, which deletes it.
 */
#include "jnxComposerSceneNodeLeaf.h"

jnxComposerSceneNodeLeaf::jnxComposerSceneNodeLeaf(jnxComposerNode *wrapee) : jnxComposerSceneNode(wrapee) {}

jnxComposerSceneNodeLeaf::~jnxComposerSceneNodeLeaf() = default;
