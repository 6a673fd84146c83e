/*
 * Gives the leaf base its constructor and destructor, both defaulted.
 */
#include "jnxComposerNodeLeaf.h"

jnxComposerNodeLeaf::jnxComposerNodeLeaf() = default;

jnxComposerNodeLeaf::~jnxComposerNodeLeaf() = default;
