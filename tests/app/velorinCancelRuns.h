#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>

class QProgressDialog;
class QTabWidget;
class QWidget;
class velorinHJBTab;
class velorinMainWindow;
class velorinPDFTab;
class velorinPlotCurve;
class velorinPortfolioTab;
class velorinSpotTab;

// Long runs of the window's pages, set up through the pages as a user sets
// them, and cancelled as a user cancels them: a click on Simulate, a click on
// Cancel in the progress dialog a while later, then a click on the File menu.
class velorinCancelRuns
{
public:
    // Each lasts a while unless cancelled: a distribution of 10^9 paths over
    // a year hourly, a control path of twelve plants over eighty years hourly, a
    // calibration of the example year, an HJB run of a year hourly on a
    // 41 x 41 grid.
    enum Kind { Distribution, ControlPath, Calibration, HJB };
    // How the progress dialog is cancelled: a click on its Cancel button,
    // Escape pressed on it, or closing it.
    enum Way { Button, Escape, Close };

    struct Outcome
    {
        // From the click on Cancel until the File menu opened on a click;
        // -1 when the run ended before Cancel, or was never seen under way.
        qint64 latency = -1;
        // From the click on Cancel until the message about the run was
        // painted, as the user first sees it; -1 without a message.
        qint64 shown = -1;
        // From the click on Cancel until the evaluation ended on its thread,
        // and until the click on Simulate returned (the run's end handled).
        qint64 evaluationEnded = -1;
        qint64 runReturned = -1;
        // The longest the GUI thread went without turning to its events, from
        // the click on Simulate (its page drawn) until the File menu opened,
        // in milliseconds.
        qint64 longestSlice = 0;
        // How long a click posted from another thread waited for the GUI
        // thread before it was made (0 for a click made on the GUI thread).
        qint64 clickWaited = 0;
        // The CPU time, in milliseconds, that the end of the run took on the
        // critical path, whatever share of a core each thread got: the
        // evaluating thread's from the click until the evaluation ended, and
        // the GUI thread's from the click until the message was painted; -1
        // when not measured.
        double runCpuAfterStop = -1;
        double guiCpuUntilShown = -1;
        // The message boxes shown meanwhile, and the window the first was
        // shown over (null without a message).
        QStringList messages;
        QWidget *messageParent = nullptr;
    };

    explicit velorinCancelRuns(velorinMainWindow *window);

    // Two days hourly of an exponential Ornstein-Uhlenbeck price, two plants,
    // the page's small settings: runs of a moment.
    void setSmall();
    // The control path is that of controlPathPlants plants.
    void setLong(Kind kind, unsigned int controlPathPlants = 12);
    // The page of the run and the title of the box of its Simulate button.
    QWidget *page(Kind kind) const;
    QString box(Kind kind) const;
    // Runs to the end; the message boxes shown, each answered once painted.
    // first, when given, is told when the first was painted (milliseconds of
    // the monotonic clock) and over which window it showed.
    QStringList run(Kind kind, Outcome *first = nullptr);
    // The dialog is cancelled that way as soon as the run is under way (its
    // progress dialog up and the evaluator running) and when() holds, looked
    // at every few milliseconds.
    Outcome runAndCancel(Kind kind, const std::function<bool()> &when, Way way = Button);
    // Another thread posts the GUI thread a click on the Cancel button
    // postAfterMs after the run was seen under way, whatever the GUI thread
    // is doing then, as a user's click comes: the latency counts from the
    // post, the wait for the slice of work under way included. A click that
    // comes once the evaluation has ended is not made: the run ended before
    // it.
    Outcome runAndPostCancel(Kind kind, int postAfterMs);
    // The curves the plots of the page of the run show.
    QList<velorinPlotCurve *> curves(Kind kind) const;

    velorinSpotTab *spot = nullptr;
    velorinPortfolioTab *portfolio = nullptr;
    velorinPDFTab *pdf = nullptr;
    velorinHJBTab *hjb = nullptr;

private:
    // What a canceller notes on the GUI thread right before it clicks Cancel.
    class Stop;
    // Runs the kind; cancel is called every few milliseconds with the
    // progress dialog while the run is under way until it returns true, and
    // notes the stop (when the click was due, in milliseconds of the
    // monotonic clock) once Cancel is clicked, or arranges for it.
    using Canceller = std::function<bool(QProgressDialog *dialog, Stop &stop)>;
    Outcome runCancelled(Kind kind, const Canceller &cancel);
    void choosePage(QWidget *page);
    void setMarket(int days, double step);
    // The market page's spot run, which the control path follows.
    void simulateSpot();

    velorinMainWindow *window;
    QTabWidget *pages = nullptr;
};
