// Cancel latency of each run kind, as a user meets it in the program's window:
// a long run started by a click on its page's Simulate button, Cancel clicked
// in the progress dialog a while after the run got under way (its dialog up,
// the evaluator running), then a click on the File menu. The latency the user
// sees is the time from the click on Cancel until the message that says the
// run was cancelled was painted (shown); the message answered once painted,
// the time until the menu was open is reported too (menu). The control path
// is also cancelled while it draws its curves: once the first curve of the
// long run shows in a plot of its page.
//
// By default every core is kept busy meanwhile: one spinning process per
// hardware thread, as a plain busy program is (--loops_per_core=K sets K per
// hardware thread, --busy_loops=N another number, 0 none). Each
// benchmark's time is the mean shown latency; it reports the largest shown
// and menu latencies of its cancels (shown_max_ms, menu_max_ms), and how late
// the click came after the cancel was due (late_ms: the GUI thread was busy,
// for instance drawing, when the user would have clicked). A table of each
// kind's latencies ends the report, with the GUI thread's CPU time from the
// click to the open menu (its own work after Cancel, which the load on the
// machine stretches into the latency), and the longest slice of work the GUI
// thread did in one go during the run (slice_ms: from the click on Simulate
// until the menu opened; a click meanwhile waits that long). A run that
// ended before its cancel was due, or before a posted click was made, has
// nothing to cancel: it counts as missed (missed).
//
// The clicks above come from a timer, which runs only when the GUI thread is
// free: they leave out the wait for the slice of work the GUI thread is busy
// with when a user's click comes. cancelLatency/<kind>/postedAtRandom posts
// the click from another thread at a moment drawn uniformly from 0 to
// 1000 ms (450 ms for the control path, whose run is shorter) after the run
// was seen under way, whatever the GUI thread is doing
// then: its latencies count from the post, the wait included. A second
// table gives, per kind, the median, the largest and the count over 100 ms
// of these latencies, with the click's wait for the GUI thread (run with
// --busy_loops=8, as a loaded machine).
// A last table gives, per kind and every cancel counted, the CPU time of the
// critical path after the click: the evaluating thread's until the
// evaluation ended and the GUI thread's until the message was painted. With
// K other runnable threads a core (the busy loops and whatever else runs on
// the machine: the kernel's count of runnable threads less the bench's own,
// sampled every 10 ms over each cancel, the "others" column), a runnable
// thread gets its weight's share of a core: the GUI thread, at the loops'
// niceness, 1 / (K + 1) of it; the evaluating thread, jnxBackgroundRun::
// niceness nicer (weight 1.25^-5, about a third of a loop's), 0.33 / (0.33 +
// K). Nor does a share come at once: a computation thread, busy as the
// evaluating thread is when the stop comes, first waits for its next turn on
// a core, which no stop check shortens. Before the cancels, a thread at the
// computations' niceness spins beside the loops while another raises a flag
// 200 times: the time until it sees each is that wait (turn wait). Nor is a
// message painted once the GUI thread has made it: the display server, which
// runs beside the loops too, makes, maps and exposes its window first, the
// GUI thread waiting for it a number of times. Before the cancels, 40
// message boxes are shown over the window, each measured from its show until
// painted, less the GUI thread's CPU and its wait for a core (display wait).
// No latency after the click can then be under the median turn wait + run
// CPU x (0.33 + K) / 0.33 + GUI CPU x (K + 1) + the median display wait: the
// limit, which the table gives beside the latency from the click made until
// the message showed. With three loops a core, 10 ms of the window thread's
// work alone is 40 ms. The report ends with whether every kind was shown
// within 100 ms.
// The window holds OpenGL surfaces: run under a display (xvfb-run).
//
// Measured with --cancels=3, two runs each, before and after the display
// wait was counted, alternately (load 7 to 26 before the runs). One loop a
// core: every kind shown within 100 ms (at most 27-34 ms); display waits
// median 0.7 and 2.2 ms, at most 14 and 37 ms. Three loops a core (others
// 3.0-4.3 a core): turn waits median 7-30 ms; display waits median 3.6 and
// 2.8 ms, 90th percentile 16 and 18 ms, at most 31 and 88 ms; distribution
// cancels shown at most 52 and 125 ms before (16 and 61 ms over the limit),
// 78 and 98 ms after (43 and 24 ms over it). Followed with timestamps, a
// cancelled distribution run ends on the evaluating thread 0.1-0.4 ms of its
// CPU after the stop, once its turn came (up to 120 ms), and the window
// thread spends 3-5 ms of CPU until the message is painted, all but 1 ms of
// it Qt's making and showing of the box; meanwhile it waits 10 to 30 times
// for the display server, whose own waits for a core came to 20-80 ms in the
// slowest cancels: a box's window made in up to 90 ms, shown until painted
// in up to 65 ms.
//
// Measured with --cancels=3 on 8 hardware threads shared with other work,
// the stop looked at as a curve's point storage is first touched and within
// each spot path. One loop a core, three runs (load 2, 13 and 16 before the
// loops): in one, every kind shown within 100 ms (medians 14-43 ms, at most
// 54 ms); in the others medians 19-59 ms, at most 26-94 ms but for a control
// path cancel a run (231 ms posted, 220 ms timed: its evaluation ended 139 ms
// after the click for at most 24 ms of its CPU) and a posted HJB one of 250 ms
// (96 ms of the GUI thread's CPU before the message showed, the 3-D view
// drawing its surface); turn waits: medians 0-2 ms, at most 27-51 ms. Three
// loops a core, two runs (load 6 and 13 before the loops, 24 and 29 after):
// turn waits median 19 and 68 ms, 90th percentile 50 and 134 ms, at most 105
// and 527 ms, the physical floor of any run's end; evaluations ended 5-36 ms
// (medians) after the click for 0-2 ms of their CPU (at most 27 ms); shown
// medians 11-57 ms and 45-179 ms, at most 49-192 ms and 90-283 ms, against
// limit medians of 49-66 ms and 106-155 ms: at most 44 and 55 ms over the
// limit. Before the storage was touched in pieces, the control path's curves
// node spent 34-41 ms of CPU (130-160 ms with one loop a core) making each
// curve's 11 MB of points, blind to the stop.
// Earlier, two runs each, the message of a cancelled run shown before the window
// ends its dialog, frees the composition and clears or shows again its
// plots (those follow while the message is up). One loop a core (load 2 to
// 13 over the runs; "others" 1.1-1.9 a core): shown medians 13-66 ms (timed
// and posted clicks), at most 16-81 ms in every kind and way of clicking
// but for one timed control-path cancel a run, whose evaluation ended 185
// and 460 ms after the click (shown 203 and 530 ms); the GUI thread's CPU from the click until
// the message is painted 6-12 ms (medians, at most 66 ms), a limit of 18-46
// ms (medians). Three loops a core (load 12 to 25; others 3.0-3.8 a core):
// shown medians 17-70 ms, at most 53-328 ms; over 100 ms: a distribution
// cancel of 197 ms and control path ones of 161 and 328 ms (their
// evaluations ended 117, 155 and 320 ms after the click), a calibration one
// of 117 ms and HJB ones of 102-105 ms; the GUI thread's CPU until the
// message 6-11 ms (medians, at most 36 ms), which on a core shared with 3
// others is 25-45 ms alone; limit medians 32-67 ms. The GUI thread's work
// until the message is painted is now Qt's: the box built (2-3 ms), its
// native window made (1-3 ms), shown, activated and painted (3-10 ms). The
// longest slice of the GUI thread during HJB runs (slice_ms, up to 286 ms,
// and a posted click that waited 641 ms) is the 3-D plot node drawing its
// surface (paintGL, the texts placed) on the GUI thread.
// Before the message came first, same machine (load 3 to 13 before the
// loops; "others" 1.3-1.5 a core with one loop a core, 3.4-4.0 with three).
// One loop a core: shown medians
// 29-100 ms (timed and posted clicks), at most 30-248 ms, the HJB kind
// slowest (medians 51-100 ms); the evaluating thread ends 5-23 ms (medians)
// after the click for 0-1 ms of its CPU, the GUI thread then spends 12-26 ms
// (medians) until the message is painted, a limit of 30-60 ms (medians).
// Three loops a core: shown medians 72-329 ms, at most 149-1040 ms, against
// a limit of 76-109 ms (medians): the GUI thread's 15-25 ms of work after the
// click (medians, at most 126 ms) is 4 to 5 times as long on a core it
// shares with 3 to 4 others, which alone is the 100 ms; the evaluating
// thread, at its niceness, ends 13-83 ms after the stop (medians) for 0-1 ms
// of CPU. The latency past the limit (2-120 ms between the medians) is the wait of
// each thread for its turn, which the shares leave out. The control path's
// largest cancels (931 ms until its evaluation ended, 64 ms of its CPU) come
// while its curves are drawn. With the computation threads 10 nicer (one
// run, three loops a core, others 3.7-4.1 a core) the window gains little
// and the run's end, which it waits for, comes later: the evaluation ended
// 71-179 ms after the click (medians), shown medians 161-703 ms. Before the stop checks of the surface build
// and of the calibration's scales and acceptance, an idle run of the HJB
// kind on the example's 201 x 201 grid (not in the table) spent up to about
// 100 ms of the evaluating thread after a stop (a 3-D plot node built its
// surface in up to 77 ms), and up to 120 ms of the
// GUI thread. Earlier, with the busy loops as threads of the bench,
// --cancels=10, other work on the machine (load 3 to 11 besides the busy
// loops). Idle, two runs: shown medians 16-33 ms, at most 65 ms; menu medians 37-59 ms, at most 93 ms. With
// --busy_loops=8, four runs: shown medians 23-60 ms, at most 59-100 ms in
// every kind and way of clicking but for a posted HJB click of 125 ms and one
// run in which a distribution and a control path cancel took 306 and 313 ms
// (the runs' threads then took 82 and 241 ms to wind down and the window
// thread had slices of 170-217 ms during the runs, the machine overloaded);
// menu medians 60-119 ms, at most 85-180 ms. Before the window kept to its
// events while a cancelled run wound down, idle shown medians were 34-56 ms
// (at most 66 ms), and with the busy loops 60-89 ms, at most 88-166 ms, 1 to 3
// of 10 over 100 ms in every kind; menu medians 49-71 ms idle, 79-106 ms with
// the busy loops. The window thread's own work after a click, 22-37 ms of CPU
// (medians) with the busy loops, stands on a core it shares with a busy loop,
// which stretches it about twice; what is left before the message shows: the
// composer cleared (its "Update..." dialog), the run's plots cleared, the
// message made and shown. A run's thread, below the window thread's priority,
// gets a quarter of a core or less beside a busy loop: its wind-down after the
// stop (the steps look at the stop request often; medians 5-13 ms, mostly at
// most 50 ms) is stretched as much. The views' refresh after a cancel and the
// window unblocked after the message add to the menu figure only.

#include "velorinCancelRuns.h"
#include "velorinMainWindow.h"
#include "velorinPlotCurve.h"

#include <jnxBackgroundRun.h>
#include <jnxPluginManager.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRegularExpression>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The window, the folder the control-path runs write their prices in, and
// the long run last set up.
struct CancelCase
{
    CancelCase()
    {
        QDir::setCurrent(folder.path());
        window.resize(1400, 900);
        window.show();
        runs.setSmall();
    }

    QTemporaryDir folder;
    velorinMainWindow window;
    velorinCancelRuns runs{&window};
    int prepared = -1;
};

std::unique_ptr<CancelCase> theCase;

// The long control path's plants: as many as keep the curves of its plants
// (16 bytes a sample, eighty years hourly each) within what a node may
// build. On an idle machine its run may end before the later cancel point.
const unsigned int controlPathPlants = 20;
// A curve of the long control path: eighty years hourly.
const int longCurve = 80 * 365 * 24;
const char *const kindNames[] = {"distribution", "controlPath", "calibration", "hjb"};
// Each kind's later cancel point, in milliseconds after the run was seen
// under way: the control path, whose size the node bound limits, ends
// sooner than the others.
const int laterCancelMs[] = {700, 450, 700, 700};
// The latency every cancel must keep to.
const double boundMs = 100.0;

// Every latency measured, and how late its click came, by kind.
struct Cancels
{
    std::vector<double> latencies;
    // From the click until the message about the run was painted.
    std::vector<double> shown;
    std::vector<double> lateness;
    // The GUI thread's CPU time from the click to the open menu: its own
    // work, whatever share of a core it got meanwhile.
    std::vector<double> guiCpu;
    // From the click until the evaluation ended on its thread, and until the
    // click on Simulate returned, the run's end handled.
    std::vector<double> evaluationEnded;
    std::vector<double> runReturned;
    // The longest slice of work the GUI thread did without turning to its
    // events, from the click on Simulate until the menu opened.
    std::vector<double> longestSlice;
    // The CPU time of the critical path after the click, and the least
    // latency that the busy loops' share of the cores leaves for it.
    std::vector<double> runCpu, guiCpuShown, limit;
    // Runs that ended before their cancel was due.
    int missed = 0;
};
std::map<std::string, Cancels> cancelsByKind;

// The user-seen latencies of clicks posted at random moments, and how long
// each click waited for the GUI thread, by kind.
struct PostedCancels
{
    std::vector<double> latencies;
    // From the post until the message about the run was painted.
    std::vector<double> shown;
    std::vector<double> waits;
    // From the click, once made, until the message was painted.
    std::vector<double> shownFromClick;
    std::vector<double> runCpu, guiCpuShown, limit;
    // Runs that ended before the posted click was made.
    int missed = 0;
};
std::map<std::string, PostedCancels> postedByKind;
// Milliseconds after the run was seen under way within which the click is
// posted, drawn uniformly, by kind: the shorter control path is still under
// way at its later cancel point.
const int postWithinMs[] = {1000, laterCancelMs[1], 1000, 1000};
unsigned postSeed = 0;

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e3 * double(now.tv_sec) + 1e-6 * double(now.tv_nsec);
}

// Spinning processes, as a plain busy program is, that keep cores busy
// while they live; they end with the bench should it die.
class BusyLoops
{
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t loop = fork();
            if (loop == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (loop > 0)
                m_loops.push_back(loop);
        }
    }
    ~BusyLoops()
    {
        for (const pid_t loop : m_loops) {
            kill(loop, SIGKILL);
            waitpid(loop, nullptr, 0);
        }
    }

private:
    std::vector<pid_t> m_loops;
};

// Busy loops per hardware thread.
double loopsPerCore = 0.0;

// Milliseconds on the steady clock.
double nowMs()
{
    return 1e-6 * double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

// How many threads of other processes, the busy loops among them, are ready
// to run: the kernel's count of runnable threads less this process's own,
// sampled every 10 ms while it lives. The busy loops are not all the load of
// a shared machine.
class RunQueue
{
public:
    RunQueue() : m_sampler([this] { sample(); }) {}
    ~RunQueue()
    {
        m_done = true;
        m_sampler.join();
    }

    // Their mean count per hardware thread over [from, to] (steady-clock
    // milliseconds), the samples about it included; loopsPerCore when none.
    double othersPerCore(double from, double to) const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        double sum = 0.0;
        int count = 0;
        for (const auto &taken : m_samples)
            if (taken.first >= from - periodMs && taken.first <= to + periodMs) {
                sum += taken.second;
                ++count;
            }
        return count == 0 ? loopsPerCore : sum / count / std::max(1u, std::thread::hardware_concurrency());
    }

private:
    static constexpr int periodMs = 10;

    // Runnable threads of the machine (running ones included).
    static int runnable()
    {
        FILE *stat = std::fopen("/proc/stat", "r");
        if (!stat)
            return -1;
        char line[256];
        int count = -1;
        while (std::fgets(line, sizeof line, stat))
            if (std::sscanf(line, "procs_running %d", &count) == 1)
                break;
        std::fclose(stat);
        return count;
    }

    // This process's runnable threads: state R in each task's stat.
    static int ownRunnable()
    {
        int count = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            FILE *stat = std::fopen(qPrintable(tasks.filePath(task + QStringLiteral("/stat"))), "r");
            if (!stat)
                continue;
            char text[512];
            const size_t read = std::fread(text, 1, sizeof text - 1, stat);
            std::fclose(stat);
            text[read] = '\0';
            const char *end = std::strrchr(text, ')');
            if (end && end[1] == ' ' && end[2] == 'R')
                ++count;
        }
        return count;
    }

    void sample()
    {
        while (!m_done) {
            const int own = ownRunnable();
            const int all = runnable();
            if (all >= 0) {
                std::lock_guard<std::mutex> locker(m_mutex);
                m_samples.emplace_back(nowMs(), std::max(0, all - own));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
        }
    }

    std::atomic<bool> m_done{false};
    mutable std::mutex m_mutex;
    std::vector<std::pair<double, int>> m_samples;
    std::thread m_sampler;
};
std::unique_ptr<RunQueue> runQueue;

// The other runnable threads a core beside each cancel's critical path (the
// loops and the rest of the machine), for the limits' table.
std::map<std::string, std::vector<double>> othersByKind;

// How long a computation thread, busy as a run's thread is, takes to see a
// flag raised from another thread beside the busy loops: its wait for its
// next turn on a core, which no stop check shortens. The raising thread
// sleeps between flags, as the window thread waits for its events. Samples
// taken while the loops run, before the cancels.
std::vector<double> turnWaits;
void measureTurnWaits(int samples)
{
    std::atomic<bool> done{false};
    std::atomic<double> raisedAt{-1.0}, seenAt{-1.0};
    QFuture<void> probe = jnxBackgroundRun::start([&] {
        while (!done)
            if (raisedAt.load() >= 0.0 && seenAt.load() < 0.0)
                seenAt = nowMs();
    });
    std::mt19937 draw(postSeed);
    std::uniform_int_distribution<int> pauseMs(5, 30);
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(draw)));
        seenAt = -1.0;
        raisedAt = nowMs();
        const double giveUp = raisedAt + 10000.0;
        while (seenAt.load() < 0.0 && nowMs() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (seenAt.load() >= 0.0)
            turnWaits.push_back(seenAt - raisedAt);
        raisedAt = -1.0;
    }
    done = true;
    probe.waitForFinished();
}

// The calling thread's CPU time and its wait for a core since it began, in
// milliseconds, as the kernel counts them; -1 each where it does not tell.
struct ThreadTimes
{
    double cpu = -1.0;
    double queued = -1.0;
};
ThreadTimes ownThreadTimes()
{
    ThreadTimes times;
    if (FILE *schedstat = std::fopen("/proc/thread-self/schedstat", "r")) {
        double cpuNs = 0.0, queuedNs = 0.0;
        if (std::fscanf(schedstat, "%lf %lf", &cpuNs, &queuedNs) == 2) {
            times.cpu = 1e-6 * cpuNs;
            times.queued = 1e-6 * queuedNs;
        }
        std::fclose(schedstat);
    }
    return times;
}

// Calls seen on the first paint of the widget it watches.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *watched, std::function<void()> seen) : m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            m_seen();
        }
        return false;
    }

private:
    const std::function<void()> m_seen;
};

// How long a message box over the window waits for the display beside the
// busy loops: from its show until its first paint, the time the GUI thread
// spent neither running nor waiting for a core, while the display server,
// beside the loops too, made, mapped and exposed the box. The message of a
// cancelled run waits as long, whatever the window does. Samples taken while
// the loops run, before the cancels.
std::vector<double> displayWaits;
void measureDisplayWaits(QWidget *window, int samples)
{
    std::mt19937 draw(postSeed);
    std::uniform_int_distribution<int> pauseMs(5, 30);
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(draw)));
        QMessageBox box(QMessageBox::Information, QStringLiteral("Velorin"),
                        QStringLiteral("The run was cancelled. Its plots were cleared."), QMessageBox::Ok, window);
        QEventLoop painting;
        QTimer::singleShot(10000, &painting, &QEventLoop::quit);
        bool seen = false;
        double waited = 0.0;
        const ThreadTimes before = ownThreadTimes();
        const double shownAt = nowMs();
        const FirstPaint painted(&box, [&] {
            const ThreadTimes now = ownThreadTimes();
            // The kernel's counts lag the clock by a little: never below 0.
            waited = std::max(0.0, nowMs() - shownAt - (now.cpu - before.cpu) - (now.queued - before.queued));
            seen = true;
            painting.quit();
        });
        box.show();
        painting.exec();
        if (seen && before.cpu >= 0.0)
            displayWaits.push_back(waited);
    }
}

// The median of the values; 0 when there is none.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The least latency after the click for the CPU time that the end of a run
// needs on its critical path, where each runnable thread gets its weight's
// share of a core: the evaluating thread, jnxBackgroundRun::niceness nicer
// than the others, beside othersPerCore of them, once its turn came (the
// median wait for it); then the GUI thread at their niceness, beside as
// many, and the message's wait for the display (the median). othersPerCore
// is what the run queue held meanwhile: the busy loops and whatever else ran
// on the machine.
double latencyLimit(double runCpu, double guiCpu, double othersPerCore)
{
    static const double turnWait = median(turnWaits);
    static const double displayWait = median(displayWaits);
    const double runWeight = std::pow(1.25, -double(jnxBackgroundRun::niceness));
    return turnWait + runCpu * (runWeight + othersPerCore) / runWeight + guiCpu * (1.0 + othersPerCore) +
           displayWait;
}

// The first message of a run other than the one that says it was cancelled,
// which every cancel shows; empty when there is none.
QString unexpectedMessage(const QStringList &messages)
{
    static const QRegularExpression cancelled(QStringLiteral("^The run was cancelled\\. "));
    for (const QString &message : messages)
        if (!cancelled.match(message).hasMatch())
            return message;
    return QString();
}

// Times the runs of the kind, each cancelled once the predicate that
// cancelWhen() makes for it holds. The predicate may set lateBy: how many
// milliseconds the click came after the cancel was due (else 0).
using CancelWhen = std::function<std::function<bool()>(double &lateBy)>;
void measure(benchmark::State &state, velorinCancelRuns::Kind kind, const CancelWhen &cancelWhen)
{
    if (!theCase)
        theCase.reset(new CancelCase);
    if (theCase->prepared != kind) {
        theCase->runs.setLong(kind, controlPathPlants);
        theCase->prepared = kind;
    }
    double largest = 0.0, largestShown = 0.0, latest = 0.0, longestSlice = 0.0;
    int missed = 0;
    for (auto _ : state) {
        double lateBy = 0.0, cpuAtCancel = 0.0;
        const std::function<bool()> when = cancelWhen(lateBy);
        const velorinCancelRuns::Outcome outcome = theCase->runs.runAndCancel(kind, [&when, &cpuAtCancel] {
            if (!when())
                return false;
            cpuAtCancel = threadCpuMs();
            return true;
        });
        const double returned = nowMs();
        Cancels &cancels = cancelsByKind[kindNames[kind]];
        if (outcome.latency < 0) {
            ++cancels.missed;
            ++missed;
            state.SetIterationTime(0.0);
            continue;
        }
        const QString unexpected = unexpectedMessage(outcome.messages);
        if (!unexpected.isEmpty()) {
            state.SkipWithError(unexpected.toStdString().c_str());
            return;
        }
        if (outcome.shown < 0) {
            state.SkipWithError("no message said that the run was cancelled");
            return;
        }
        const double ms = double(outcome.latency);
        const double cpu = threadCpuMs() - cpuAtCancel;
        cancels.guiCpu.push_back(cpu);
        cancels.evaluationEnded.push_back(double(outcome.evaluationEnded));
        cancels.runReturned.push_back(double(outcome.runReturned));
        cancels.longestSlice.push_back(double(outcome.longestSlice));
        cancels.runCpu.push_back(outcome.runCpuAfterStop);
        cancels.guiCpuShown.push_back(outcome.guiCpuUntilShown);
        const double clicked = returned - double(outcome.latency);
        const double others = runQueue->othersPerCore(clicked, clicked + double(outcome.shown));
        othersByKind[kindNames[kind]].push_back(others);
        cancels.limit.push_back(latencyLimit(outcome.runCpuAfterStop, outcome.guiCpuUntilShown, others));
        longestSlice = std::max(longestSlice, double(outcome.longestSlice));
        cancels.latencies.push_back(ms);
        cancels.shown.push_back(double(outcome.shown));
        cancels.lateness.push_back(lateBy);
        largest = std::max(largest, ms);
        largestShown = std::max(largestShown, double(outcome.shown));
        latest = std::max(latest, lateBy);
        state.SetIterationTime(double(outcome.shown) / 1000.0);
    }
    state.counters["shown_max_ms"] = largestShown;
    state.counters["menu_max_ms"] = largest;
    state.counters["late_ms"] = latest;
    state.counters["slice_ms"] = longestSlice;
    state.counters["missed"] = missed;
}

void cancelLatency(benchmark::State &state)
{
    const auto kind = velorinCancelRuns::Kind(state.range(0));
    const int after = int(state.range(1));
    // The cancel is due after milliseconds from the run being seen under way.
    measure(state, kind, [after](double &lateBy) -> std::function<bool()> {
        QElapsedTimer sinceUnderWay;
        return [sinceUnderWay, after, &lateBy]() mutable {
            if (!sinceUnderWay.isValid())
                sinceUnderWay.start();
            const qint64 elapsed = sinceUnderWay.elapsed();
            if (elapsed < after)
                return false;
            lateBy = double(elapsed - after);
            return true;
        };
    });
}

// Cancel once the first long curve of this run shows.
void cancelLatencyWhileDrawing(benchmark::State &state)
{
    const auto kind = velorinCancelRuns::ControlPath;
    measure(state, kind, [kind](double &) -> std::function<bool()> {
        const QList<velorinPlotCurve *> before = theCase->runs.curves(kind);
        return [kind, before] {
            for (velorinPlotCurve *curve : theCase->runs.curves(kind))
                if (curve->dataSize() >= longCurve && !before.contains(curve))
                    return true;
            return false;
        };
    });
}

// Cancel by a click posted from another thread at a random moment.
void cancelLatencyPostedAtRandom(benchmark::State &state, velorinCancelRuns::Kind kind)
{
    if (!theCase)
        theCase.reset(new CancelCase);
    if (theCase->prepared != kind) {
        theCase->runs.setLong(kind, controlPathPlants);
        theCase->prepared = kind;
    }
    static std::mt19937 draw(postSeed);
    std::uniform_int_distribution<int> moment(0, postWithinMs[kind]);
    PostedCancels &posted = postedByKind[kindNames[kind]];
    double largest = 0.0, largestShown = 0.0, longestWait = 0.0;
    for (auto _ : state) {
        const velorinCancelRuns::Outcome outcome = theCase->runs.runAndPostCancel(kind, moment(draw));
        const double returned = nowMs();
        const QString unexpected = unexpectedMessage(outcome.messages);
        if (!unexpected.isEmpty()) {
            state.SkipWithError(unexpected.toStdString().c_str());
            return;
        }
        if (outcome.latency >= 0 && outcome.shown < 0) {
            state.SkipWithError("no message said that the run was cancelled");
            return;
        }
        if (outcome.latency < 0) {
            ++posted.missed;
            state.SetIterationTime(0.0);
            continue;
        }
        const double ms = double(outcome.latency);
        posted.latencies.push_back(ms);
        posted.shown.push_back(double(outcome.shown));
        posted.waits.push_back(double(outcome.clickWaited));
        posted.shownFromClick.push_back(double(outcome.shown - outcome.clickWaited));
        posted.runCpu.push_back(outcome.runCpuAfterStop);
        posted.guiCpuShown.push_back(outcome.guiCpuUntilShown);
        const double postedAt = returned - double(outcome.latency);
        const double others = runQueue->othersPerCore(postedAt + double(outcome.clickWaited), postedAt + double(outcome.shown));
        othersByKind[kindNames[kind]].push_back(others);
        posted.limit.push_back(latencyLimit(outcome.runCpuAfterStop, outcome.guiCpuUntilShown, others));
        largest = std::max(largest, ms);
        largestShown = std::max(largestShown, double(outcome.shown));
        longestWait = std::max(longestWait, double(outcome.clickWaited));
        state.SetIterationTime(double(outcome.shown) / 1000.0);
    }
    state.counters["shown_max_ms"] = largestShown;
    state.counters["menu_max_ms"] = largest;
    state.counters["wait_ms"] = longestWait;
    state.counters["missed"] = posted.missed;
}

void registerKinds(int iterations)
{
    for (int kind = velorinCancelRuns::Distribution; kind <= velorinCancelRuns::HJB; ++kind)
        for (int after : {300, laterCancelMs[kind]})
            benchmark::RegisterBenchmark((std::string("cancelLatency/") + kindNames[kind]).c_str(), cancelLatency)
                ->Args({kind, after})
                ->ArgNames({"", "cancelAfterMs"})
                ->Iterations(iterations)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cancelLatency/controlPath/whileDrawingCurves", cancelLatencyWhileDrawing)
        ->Iterations(iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (int kind = velorinCancelRuns::Distribution; kind <= velorinCancelRuns::HJB; ++kind)
        benchmark::RegisterBenchmark((std::string("cancelLatency/") + kindNames[kind] + "/postedAtRandom").c_str(),
                                     [kind](benchmark::State &state) {
                                         cancelLatencyPostedAtRandom(state, velorinCancelRuns::Kind(kind));
                                     })
            ->Iterations(iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

// The median and the largest of the values, as "median / largest".
std::string medianMax(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    char text[32];
    std::snprintf(text, sizeof text, "%.0f /%5.0f", values[values.size() / 2], values.back());
    return text;
}

// The same to a tenth.
std::string medianMaxTenths(std::vector<double> values)
{
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    char text[32];
    std::snprintf(text, sizeof text, "%.1f /%5.1f", values[values.size() / 2], values.back());
    return text;
}

// How many of the latencies are over the bound.
long overBound(const std::vector<double> &latencies)
{
    return std::count_if(latencies.begin(), latencies.end(), [](double ms) { return ms > boundMs; });
}

// The user-seen latency of the posted clicks by kind.
void printPosted(int busyLoops)
{
    if (postedByKind.empty())
        return;
    std::printf("\nUser-seen cancel latency, clicks posted at random moments from 0 to %d ms (the control path %d ms) "
                "after the run was under way (seed %u), %d busy loop(s) on %u hardware threads: until the message "
                "showed, and until the menu opened after it\n",
                postWithinMs[0], postWithinMs[1], postSeed, busyLoops, std::thread::hardware_concurrency());
    std::printf("%-14s %8s %16s %12s %16s %12s %16s %8s\n", "kind", "cancels", "shown med/max", "over 100 ms",
                "menu med/max", "over 100 ms", "wait med/max", "missed");
    for (const char *kind : kindNames) {
        const auto found = postedByKind.find(kind);
        if (found == postedByKind.end())
            continue;
        const PostedCancels &posted = found->second;
        if (posted.latencies.empty()) {
            std::printf("%-14s %8d %16s %12s %16s %12s %16s %8d\n", kind, 0, "-", "-", "-", "-", "-", posted.missed);
            continue;
        }
        std::printf("%-14s %8zu %16s %12ld %16s %12ld %16s %8d\n", kind, posted.latencies.size(),
                    medianMax(posted.shown).c_str(), overBound(posted.shown), medianMax(posted.latencies).c_str(),
                    overBound(posted.latencies), medianMax(posted.waits).c_str(), posted.missed);
    }
    std::fflush(stdout);
}

void printMaxima(int busyLoops)
{
    if (cancelsByKind.empty())
        return;
    std::printf("\nCancel latency by kind, %d busy loop(s) on %u hardware threads (bound %.0f ms): until the message "
                "showed, and until the menu opened after it\n",
                busyLoops, std::thread::hardware_concurrency(), boundMs);
    std::printf("%-14s %8s %14s %6s %14s %6s %16s %16s %16s %16s %16s %8s\n", "kind", "cancels", "shown med/max",
                "over", "menu med/max", "over", "click late, max", "GUI CPU med/max", "ended med/max",
                "returned med/max", "slice med/max", "missed");
    for (const char *kind : kindNames) {
        const auto found = cancelsByKind.find(kind);
        if (found == cancelsByKind.end())
            continue;
        const Cancels &cancels = found->second;
        if (cancels.latencies.empty()) {
            std::printf("%-14s %8d %14s %6s %14s %6s %16s %16s %16s %16s %16s %8d\n", kind, 0, "-", "-", "-", "-", "-",
                        "-", "-", "-", "-", cancels.missed);
            continue;
        }
        const double late = *std::max_element(cancels.lateness.begin(), cancels.lateness.end());
        std::printf("%-14s %8zu %14s %6ld %14s %6ld %16.0f %16s %16s %16s %16s %8d\n", kind, cancels.latencies.size(),
                    medianMax(cancels.shown).c_str(), overBound(cancels.shown), medianMax(cancels.latencies).c_str(),
                    overBound(cancels.latencies), late, medianMax(cancels.guiCpu).c_str(),
                    medianMax(cancels.evaluationEnded).c_str(), medianMax(cancels.runReturned).c_str(),
                    medianMax(cancels.longestSlice).c_str(), cancels.missed);
    }
    std::fflush(stdout);
}

// The CPU time of each kind's critical path after the click and the least
// latency the busy loops leave for it, beside the latency from the click
// until the message showed, every cancel counted; then whether every kind
// was shown within the bound.
void printLimits(int busyLoops)
{
    std::printf("\nCritical path after the click, by kind, %d busy loop(s) on %u hardware threads (%.2f a core), "
                "computation threads %d nicer: the evaluating thread's CPU until the evaluation ended (run CPU), the "
                "GUI thread's until the message was painted (GUI CPU), the other processes' runnable threads a core "
                "meanwhile (others: the loops and the rest of the machine), the least latency their share of a core "
                "leaves for both after the evaluating thread's wait for its turn and with the message's wait for the "
                "display (limit), and the latency from the click made until the message showed\n",
                busyLoops, std::thread::hardware_concurrency(), loopsPerCore, jnxBackgroundRun::niceness);
    std::vector<double> waits = turnWaits;
    std::sort(waits.begin(), waits.end());
    if (!waits.empty())
        std::printf("A computation thread's wait for its turn beside them (%zu flags): median %.1f ms, 90th "
                    "percentile %.1f ms, largest %.1f ms; the limit counts the median\n",
                    waits.size(), waits[waits.size() / 2], waits[waits.size() * 9 / 10], waits.back());
    std::vector<double> display = displayWaits;
    std::sort(display.begin(), display.end());
    if (!display.empty())
        std::printf("A message box's wait for the display beside them, from its show until painted, the GUI thread "
                    "neither running nor waiting for a core (%zu boxes): median %.1f ms, 90th percentile %.1f ms, "
                    "largest %.1f ms; the limit counts the median\n",
                    display.size(), display[display.size() / 2], display[display.size() * 9 / 10], display.back());
    std::printf("%-14s %8s %16s %16s %16s %16s %16s %16s\n", "kind", "cancels", "run CPU med/max", "GUI CPU med/max",
                "others med/max", "limit med/max", "shown med/max", "over limit, max");
    double worst = -1.0;
    std::string worstKind;
    for (const char *kind : kindNames) {
        std::vector<double> runCpu, guiCpu, limit, shown;
        const auto timed = cancelsByKind.find(kind);
        if (timed != cancelsByKind.end()) {
            runCpu = timed->second.runCpu;
            guiCpu = timed->second.guiCpuShown;
            limit = timed->second.limit;
            shown = timed->second.shown;
        }
        const auto posted = postedByKind.find(kind);
        if (posted != postedByKind.end()) {
            const PostedCancels &p = posted->second;
            runCpu.insert(runCpu.end(), p.runCpu.begin(), p.runCpu.end());
            guiCpu.insert(guiCpu.end(), p.guiCpuShown.begin(), p.guiCpuShown.end());
            limit.insert(limit.end(), p.limit.begin(), p.limit.end());
            shown.insert(shown.end(), p.shownFromClick.begin(), p.shownFromClick.end());
        }
        if (shown.empty())
            continue;
        double overLimit = shown[0] - limit[0];
        for (size_t i = 1; i < shown.size(); ++i)
            overLimit = std::max(overLimit, shown[i] - limit[i]);
        std::printf("%-14s %8zu %16s %16s %16s %16s %16s %16.0f\n", kind, shown.size(), medianMax(runCpu).c_str(),
                    medianMax(guiCpu).c_str(), medianMaxTenths(othersByKind[kind]).c_str(), medianMax(limit).c_str(),
                    medianMax(shown).c_str(), overLimit);
        const double largest = *std::max_element(shown.begin(), shown.end());
        if (largest > worst) {
            worst = largest;
            worstKind = kind;
        }
        if (posted != postedByKind.end() && !posted->second.shown.empty()) {
            const double fromPost = *std::max_element(posted->second.shown.begin(), posted->second.shown.end());
            if (fromPost > worst) {
                worst = fromPost;
                worstKind = std::string(kind) + " (posted, its wait included)";
            }
        }
    }
    if (worst >= 0)
        std::printf("Every kind shown within %.0f ms: %s (largest %.0f ms, %s)\n", boundMs,
                    worst <= boundMs ? "yes" : "no", worst, worstKind.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const int cores = int(std::thread::hardware_concurrency());
    int busyLoops = cores;
    int iterations = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--busy_loops=", 13) == 0)
            busyLoops = std::max(0, std::atoi(argv[i] + 13));
        else if (std::strncmp(argv[i], "--loops_per_core=", 17) == 0)
            busyLoops = std::max(0, std::atoi(argv[i] + 17)) * cores;
        else if (std::strncmp(argv[i], "--cancels=", 10) == 0)
            iterations = std::max(1, std::atoi(argv[i] + 10));
    }
    loopsPerCore = double(busyLoops) / std::max(1, cores);
    postSeed = std::random_device{}();
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    registerKinds(iterations);
    benchmark::Initialize(&argc, argv);
    {
        const BusyLoops busy(busyLoops);
        runQueue.reset(new RunQueue);
        measureTurnWaits(200);
        theCase.reset(new CancelCase);
        if (QTest::qWaitForWindowExposed(&theCase->window))
            measureDisplayWaits(&theCase->window, 40);
        benchmark::RunSpecifiedBenchmarks();
        runQueue.reset();
    }
    benchmark::Shutdown();
    printMaxima(busyLoops);
    printPosted(busyLoops);
    printLimits(busyLoops);
    theCase.reset();
    jnxPluginManager::instance()->uninitialize();
    return 0;
}
