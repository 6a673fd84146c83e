/*
 * Defines the constructor, which hands parent to QObject, and the destructor.
 */
#include "jnxComposerMachine.h"

jnxComposerMachine::jnxComposerMachine(QObject *parent) : QObject(parent) {}

jnxComposerMachine::~jnxComposerMachine() = default;
