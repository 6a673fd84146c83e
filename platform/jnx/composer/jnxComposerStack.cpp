/*
 * Gives QUndoStack a separate type without changing its behaviour.
 */
#include "jnxComposerStack.h"

jnxComposerStack::jnxComposerStack(QObject *parent) : QUndoStack(parent) {}

jnxComposerStack::~jnxComposerStack() = default;
