#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

#include "velorinWorkFiles.h"

void velorinComposerTab::addDataOnlyToComposition(unsigned int &id)
{
    int x = 0;
    int y = 0;
    addReferencePeriodDataToComposition(id, x, y);
    addSpotDataToComposition(id, x, y, QString());
    addSpotDataToComposition(id, x, y, QStringLiteral("Night"));
    addSpotDayNightDataToComposition(id, x, y);
    addCalibrationDataToComposition(id, x, y);
    addPortfolioDataToComposition(id, x, y);
    addPDFDataToComposition(id, x, y);
    addHJBDataToComposition(id, x, y);
    addHJBIsolinesDataToComposition(id, x, y);
    addSpotGraphsDataToComposition(id, x, y);
    addControlPathGraphsDataToComposition(id, x, y);
    addPDFGraphsDataToComposition(id, x, y);
    addHJBGraphsDataToComposition(id, x, y);

    // A project names no file of the program's runs (the prices a
    // calibration read): those go when the program ends, and a run writes
    // them again from the files the project names.
    const QHash<QString, QStringList> nodes = d->record.compositionNodes();
    for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it) {
        QStringList fields = it.value();
        if (fields.value(2) == QLatin1String("file") && velorinWorkFiles::holds(fields.value(3))) {
            fields[3].clear();
            d->record.insertNode(it.key(), fields);
        }
    }
}
