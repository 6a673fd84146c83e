/*
 * Supplies the empty defaults behind the form interface: both update slots do nothing until a
 * derived form overrides them.
 */
#include "velorinAbstractViewInspectorSettings.h"

velorinAbstractViewInspectorSettings::velorinAbstractViewInspectorSettings(QWidget *parent) : QFrame(parent) {}

velorinAbstractViewInspectorSettings::~velorinAbstractViewInspectorSettings() = default;

void velorinAbstractViewInspectorSettings::updateView() {}

void velorinAbstractViewInspectorSettings::update() {}
