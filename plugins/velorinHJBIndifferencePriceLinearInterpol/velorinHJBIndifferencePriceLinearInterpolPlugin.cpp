/*
 * Builds the plugin by handing its base class the process's registration function and its name;
 * the function is passed by address and is not called in this constructor.
 */
#include "velorinHJBIndifferencePriceLinearInterpolPlugin.h"

#include "velorinHJBIndifferencePriceLinearInterpol.h"

velorinHJBIndifferencePriceLinearInterpolPlugin::velorinHJBIndifferencePriceLinearInterpolPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinHJBIndifferencePriceLinearInterpol::registered,
                           QStringLiteral("velorinHJBIndifferencePriceLinearInterpol"),
                           {QStringLiteral("velorinHJBIndifferencePriceLinearInterpol")})
{
}

velorinHJBIndifferencePriceLinearInterpolPlugin::~velorinHJBIndifferencePriceLinearInterpolPlugin() = default;
