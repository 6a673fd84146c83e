#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinComposer.h"

#include <jnxLogger.h>


velorinComposerTab::velorinComposerTab(QWidget *parent) : QFrame(parent), d(new velorinComposerTabPrivate)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

velorinComposerTab::~velorinComposerTab()
{
    delete d;
}

void velorinComposerTab::setSpotTab(velorinSpotTab *tab)
{
    d->spotTab = tab;
}

void velorinComposerTab::setPortfolioTab(velorinPortfolioTab *tab)
{
    d->portfolioTab = tab;
}

void velorinComposerTab::setPDFTab(velorinPDFTab *tab)
{
    d->pdfTab = tab;
}

void velorinComposerTab::setHJBTab(velorinHJBTab *tab)
{
    d->hjbTab = tab;
}

void velorinComposerTab::runProcess(CompositionType type, const QString &name)
{
    jnxLog(17, QStringLiteral("No composer: composition %1 \"%2\" not run").arg(QString::number(type), name));
}

bool velorinComposerTab::compositionSave(const QString &path, jnxComposerWriter::Type type, CompositionType kind)
{
    jnxLog(17, QStringLiteral("No composer: composition %1 not built").arg(int(kind)));
    return save(path, type);
}

bool velorinComposerTab::save(const QString &path, jnxComposerWriter::Type)
{
    jnxLog(17, QStringLiteral("No composer: unable to write file %1").arg(path));
    return false;
}

bool velorinComposerTab::open(const QString &path)
{
    jnxLog(17, QStringLiteral("No composer: unable to read file %1").arg(path));
    return false;
}

bool velorinComposerTab::compositionOpen(const QString &path)
{
    return open(path);
}

void velorinComposerTab::compositionAddGraphs(const QString &path, CompositionType kind)
{
    d->graphTitles = false;
    if (!open(path))
        return;
    d->graphTitles = true;
    runProcess(kind, QString());
}

bool velorinComposerTab::isComposerModified() const
{
    return d->modified;
}

jnxComposerSceneNode *velorinComposerTab::getSceneNode(const QString &) const
{
    return nullptr;
}

void velorinComposerTab::setModified(bool modified)
{
    d->modified = modified;
}

void velorinComposerTab::onSpotClicked()
{
    runProcess(SimulateSpotComposition, QStringLiteral("Spot"));
}

void velorinComposerTab::onSpotDayNightClicked()
{
    runProcess(SpotDayNightComposition, QStringLiteral("Spot day/night"));
}

void velorinComposerTab::onCalibrationClicked()
{
    runProcess(CalibrationComposition, QStringLiteral("Calibration"));
}

void velorinComposerTab::onCalibrationDayNightClicked()
{
    runProcess(CalibrationDayNightComposition, QStringLiteral("Calibration day/night"));
}

void velorinComposerTab::onControlPathClicked()
{
    runProcess(ControlPathComposition, QStringLiteral("Control path"));
}

void velorinComposerTab::onPDFClicked()
{
    runProcess(PDFComposition, QStringLiteral("PDF"));
}

void velorinComposerTab::onHJBClicked()
{
    runProcess(HJBComposition, QStringLiteral("HJB"));
}

void velorinComposerTab::onHJBIndifferencePriceClicked()
{
    runProcess(HJBIndifferencePriceComposition, QStringLiteral("HJBIndifferencePrice"));
}

void velorinComposerTab::onHJBIsolinesClicked()
{
    runProcess(HJBIsolinesComposition, QStringLiteral("HJBIsolines"));
}

void velorinComposerTab::switchToCompo() {}

void velorinComposerTab::switchToDstrb() {}

void velorinComposerTab::mousePressEvent(QMouseEvent *) {}

void velorinComposerTab::mouseReleaseEvent(QMouseEvent *) {}

void velorinComposerTab::mouseMoveEvent(QMouseEvent *) {}

void velorinComposerTab::updateComposition(CompositionType type)
{
    unsigned int id = 0;
    d->record.clear();
    int x = 0;
    int y = 0;
    switch (type) {
    case SimulateSpotComposition: addSimulateSpotToComposition(id, QString()); break;
    case SpotDayNightComposition: addSpotDayNightToComposition(id); break;
    case CalibrationComposition: addCalibrationToComposition(id); break;
    case CalibrationDayNightComposition: addCalibrationDayNightToComposition(id); break;
    case SpotGraphsDataComposition: addSpotGraphsDataToComposition(id, x, y); break;
    case ControlPathComposition: addControlPathToComposition(id); break;
    case ControlPathGraphsDataComposition: addControlPathGraphsDataToComposition(id, x, y); break;
    case PDFComposition: addPDFToComposition(id); break;
    case PDFGraphsDataComposition: addPDFGraphsDataToComposition(id, x, y); break;
    case HJBComposition: addHJBToComposition(id); break;
    case HJBIndifferencePriceComposition: addHJBIndifferencePriceToComposition(id); break;
    case HJBIsolinesComposition: addHJBIsolinesToComposition(id); break;
    case HJBGraphsDataComposition: addHJBGraphsDataToComposition(id, x, y); break;
    default: addDataOnlyToComposition(id); break;
    }
    if (d->composer)
        d->composer->read(d->record.document());
}

QString velorinComposerTab::createXmlData(const QString &scope) const
{
    return d->record.createXmlData(scope);
}

const velorinCompositionRecord &velorinComposerTab::record() const
{
    return d->record;
}
