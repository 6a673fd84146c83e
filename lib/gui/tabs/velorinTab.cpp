#include "velorinTab.h"

#include <QTabWidget>
#include <QVBoxLayout>

class velorinTabPrivate
{
public:
    QTabWidget *tabWidget = nullptr;
};

velorinTab::velorinTab(QWidget *parent) : QFrame(parent), d(new velorinTabPrivate)
{
    d->tabWidget = new QTabWidget(this);
    const QStringList pages = {tr("Electricity market"), tr("Producer portfolio"),
                               tr("Probability density function analyse"), tr("Hamilton-Jacobi-Bellman analyse"),
                               tr("Composer"), tr("Plot")};
    for (const QString &page : pages)
        d->tabWidget->addTab(new QWidget, page);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->tabWidget);
}

velorinTab::~velorinTab()
{
    delete d;
}

bool velorinTab::compositionOpen(const QString &)
{
    return false;
}

bool velorinTab::compositionSave(const QString &, jnxComposerWriter::Type)
{
    return false;
}
