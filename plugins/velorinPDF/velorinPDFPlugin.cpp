/*
 * Passes velorinPDF's registration function to the plugin base, with its name and a one-entry
 * list.
 */
#include "velorinPDFPlugin.h"

#include "velorinPDF.h"

velorinPDFPlugin::velorinPDFPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinPDF::registered, QStringLiteral("velorinPDF"),
                           {QStringLiteral("velorinPDF")})
{
}

velorinPDFPlugin::~velorinPDFPlugin() = default;
