/*
 * Sets up the plugin of the interior-point scheme by giving the base class its registration
 * function, the plugin's name and the single process name it provides.
 */
#include "velorinHJB2DDiscreteSchemePosCenterPlugin.h"

#include "velorinHJB2DDiscreteSchemePosCenter.h"

velorinHJB2DDiscreteSchemePosCenterPlugin::velorinHJB2DDiscreteSchemePosCenterPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinHJB2DDiscreteSchemePosCenter::registered,
                           QStringLiteral("velorinHJB2DDiscreteSchemePosCenter"),
                           {QStringLiteral("velorinHJB2DDiscreteSchemePosCenter")})
{
}

velorinHJB2DDiscreteSchemePosCenterPlugin::~velorinHJB2DDiscreteSchemePosCenterPlugin() = default;
