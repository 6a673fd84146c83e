/*
 * Lets GUI tests run code that opens modal dialogs without blocking, and fills the portfolio and
 * market tabs with fixed numbers. A repeating timer drives the answering: each tick looks through
 * the visible top-level windows, acts on at most one dialog and returns. A message box takes one
 * tick, a file dialog with an answer takes two, and an application-wide event filter can hold
 * boxes back until their first paint. The free functions below keep no state; they find form
 * fields or write values through the tabs' setters.
 */
#include "guimarketTestSupport.h"

#include "velorinGroupBox.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <velorinWallClock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

DialogAnswerer::DialogAnswerer(const QStringList &fileAnswers, QMessageBox::StandardButton messageAnswer)
    : timer(new QTimer(this)), answers(fileAnswers), messageAnswer(messageAnswer)
{
    connect(timer, &QTimer::timeout, this, &DialogAnswerer::poll);
    // Timer events are also delivered inside the nested event loop of a dialog's exec(), so
    // polling goes on while the calling code is blocked there.
    timer->start(10);
}

DialogAnswerer::~DialogAnswerer() = default;

QStringList DialogAnswerer::messages() const
{
    QStringList texts;
    for (const MessageBox &box : messageBoxes)
        texts << box.text;
    return texts;
}

void DialogAnswerer::answerMessagesOncePainted()
{
    // Watches every paint from now on: a box may paint before the next poll.
    if (!oncePainted)
        qApp->installEventFilter(this);
    oncePainted = true;
}

bool DialogAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    // Only the first paint counts; later repaints keep the recorded time.
    if (event->type() == QEvent::Paint && qobject_cast<QMessageBox *>(watched) && !paintedAt.contains(watched)) {
        QElapsedTimer now;
        now.start();
        paintedAt.insert(watched, now.msecsSinceReference());
        // The hash is keyed by address. Without this removal, a new box allocated where an old one
        // stood would pass for already painted.
        connect(watched, &QObject::destroyed, this, [this, watched] { paintedAt.remove(watched); });
    }
    // False lets the event go on to its receiver, so watching doesn't stop the box from painting.
    return false;
}

void DialogAnswerer::poll()
{
    // Through the native top-level windows: the application's widgets, which
    // topLevelWidgets() goes through on every call, are many.
    for (QWindow *native : QGuiApplication::topLevelWindows()) {
        // The handle is checked first because winId() would create a platform window for a QWindow
        // that has none.
        QWidget *window = native->isVisible() && native->handle() ? QWidget::find(native->winId()) : nullptr;
        if (!window || !window->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            if (seen.contains(box))
                continue;
            // The box isn't marked as seen yet, so the next ticks try it again until the filter
            // has noted a paint.
            if (oncePainted && !paintedAt.contains(box))
                continue;
            seen << box;
            // Recorded before the click, since answering closes the box and may lead to its
            // deletion.
            messageBoxes << MessageBox{box->windowTitle(), box->text(), box->icon(), box->textFormat(),
                                       box->parentWidget(), box->informativeText(), paintedAt.value(box, -1)};
            // button() gives null when the box lacks that standard button; rejecting then still
            // ends its event loop.
            if (QAbstractButton *button = box->button(messageAnswer))
                button->click();
            else
                box->reject();
            return;
        }
        if (auto *dialog = qobject_cast<QFileDialog *>(window)) {
            if (selected.contains(dialog)) {
                // Selected on the previous tick: accept now.
                selected.removeAll(dialog);
                // accept() is protected in QFileDialog but public in QDialog; the call is virtual,
                // so the file dialog's own checks still run.
                static_cast<QDialog *>(dialog)->accept();
                return;
            }
            if (seen.contains(dialog))
                continue;
            seen << dialog;
            fileDialogs << FileDialog{dialog->windowTitle(),
                                      dialog->nameFilters(),
                                      dialog->defaultSuffix(),
                                      dialog->directory().absolutePath(),
                                      dialog->styleSheet(),
                                      dialog->acceptMode(),
                                      dialog->fileMode(),
                                      !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                                      dialog->windowModality(),
                                      dialog->parentWidget()};
            // With answers {"a.csv", ""}, the first dialog selects a.csv, the second is cancelled
            // by the empty text and the third because the list is used up.
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (answer.isEmpty()) {
                dialog->reject();
                return;
            }
            // Qt's own file dialog doesn't overwrite its file name edit while that edit has focus,
            // so selectFile() could leave the name unset.
            if (QWidget *focus = dialog->focusWidget())
                focus->clearFocus();
            dialog->selectFile(answer);
            selected << dialog;
            return;
        }
    }
}

velorinGroupBox *formBox(QWidget *form, const QString &title)
{
    // The search is recursive, and the first box found wins if titles repeat.
    for (velorinGroupBox *box : form->findChildren<velorinGroupBox *>())
        if (box->title() == title)
            return box;
    return nullptr;
}

QWidget *formField(QWidget *form, const QString &boxTitle, const QString &label)
{
    velorinGroupBox *box = formBox(form, boxTitle);
    return box ? box->fieldFromTag(label) : nullptr;
}

void fillPortfolioNumbers(velorinPortfolioTab *portfolio)
{
    portfolio->setWealth(1000);
    portfolio->setUtility(1e-5);
    portfolio->setEmission(0);
    portfolio->setTaxRate(5);
    portfolio->setAllocation(0);
    portfolio->setOtcElectricityProduction(0);
    portfolio->setOtcPrice(0);
    // Covers the plants the portfolio already has; names are left alone.
    for (unsigned int i = 0; i < portfolio->numberOfPowerPlants(); ++i) {
        portfolio->setPowerPlantCapacity(i, 100);
        portfolio->setPowerPlantCost(i, 30);
        portfolio->setPowerPlantEmission(i, 0.9);
    }
}

void setTaxOnEveryTonne(velorinPortfolioTab *portfolio)
{
    // Replaces the wealth and elasticity set by fillPortfolioNumbers(), so call this one second
    // when using both.
    portfolio->setWealth(0);
    portfolio->setUtility(1e-4);
    portfolio->setEmission(0);
    portfolio->setTaxState(0);
    portfolio->setTaxType(0);
    portfolio->setTaxRate(5);
}

void fillSpotParameters(velorinSpotTab *spot)
{
    spot->setInitialSpotPrice(50);
    spot->setSpotScale(50);
    spot->setVolatility(0.05);
    spot->setMeanParameter(0);
    spot->setMeanReversion(0.05);
    spot->setVgAdditionalDriftM(0);
    spot->setVgGammaShapeKappa(1);
    spot->setVgBrownianDriftCoefTheta(0);
    // Night values differ from the day's in price, scale (30 against 50) and mean reversion (0.1
    // against 0.05).
    spot->setInitialSpotPriceNight(30);
    spot->setSpotScaleNight(30);
    spot->setVolatilityNight(0.05);
    spot->setMeanParameterNight(0);
    spot->setMeanReversionNight(0.1);
    spot->setVgAdditionalDriftMNight(0);
    spot->setVgGammaShapeKappaNight(1);
    spot->setVgBrownianDriftCoefThetaNight(0);
}

void setHourlyPeriod(velorinSpotTab *spot, const QDateTime &start, const QDateTime &end)
{
    spot->setStartDate(velorinWallClock::dateText(start.date()));
    spot->setStartHour(velorinWallClock::hourText(start.time()));
    spot->setEndDate(velorinWallClock::dateText(end.date()));
    spot->setEndHour(velorinWallClock::hourText(end.time()));
    spot->setUnitOfTime("Hour");
}

void fillPlants(velorinPortfolioTab *portfolio, unsigned int count)
{
    const struct
    {
        const char *name;
        double capacity, cost, emission;
    } plants[] = {{"coal", 100, 30, 0.9}, {"gas", 50, 50, 0.4}, {"oil", 10, 1000, 0.7}};
    // A count of 5 stops at index 2, and 0 writes nothing. Plants aren't added here, so the
    // portfolio must already have them.
    for (unsigned int k = 0; k < std::min(count, 3u); ++k) {
        portfolio->setPowerPlantName(k, plants[k].name);
        portfolio->setPowerPlantCapacity(k, plants[k].capacity);
        portfolio->setPowerPlantCost(k, plants[k].cost);
        portfolio->setPowerPlantEmission(k, plants[k].emission);
    }
}
