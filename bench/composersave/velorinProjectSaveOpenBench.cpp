// The 75-year project of the round-trip test (hourly spot path 2025-2100,
// three plants and their control path) saved and opened in both forms
// through the window's own slots, as the user's Save and Open run them
// (velorinMainWindow::saveProject, velorinMainWindow::openProject with the
// file chosen), each beside its plain reference measured in the same run,
// the best of several runs of it:
// - a save against every curve sample turned to text by std::to_chars, in
//   the shortest form that reads back to it, written (or compressed at the
//   default level, for the binary form) to a file beside the target, that
//   file's data synchronized (fdatasync) and renamed over the target: the
//   durable floor of the program's whole-file save;
// - an open against the text the save's reference wrote read back (inflated,
//   for the binary form) and every number of it converted by
//   std::from_chars (each one checked to be there); reference_kept_s and
//   ratio_kept, against the same keeping every number in vectors, as the
//   program keeps them for its plots (memory touched first costs, on some
//   machines, far more than the conversion).
// An open, the best of three, is in the bench's window or (at_start 1) in a
// window made anew, started from the event loop once the window is shown and
// painted, as the program opens a file named on its command line;
// BM_Program starts the program with the file named on its command line and
// times it from its exec to the project shown: the last flush of its window
// before two seconds without any; its stall_ms is the longest gap between the
// beats of a 10 ms timer on the program's window thread from the window's
// first paint to then (a probe loaded into the program, see
// velorinBenchStallProbe.cpp).
// Targets: ratio at most 3 (goal 2) for an open and 1.5 for a save, stall_ms
// at most 50. Counters: s and reference_s, ratio, added_MB (the peak
// resident size above the size before), file_MB and stall_ms, the longest
// gap between the beats of a 10 ms timer on the window's thread while the
// slot runs and for half a second after it returned, bar_lead_pct, how far
// the bar of a progress dialog ("Saving", "Reading", "Graphs") ran ahead of
// the share of the dialog's time gone (target: small, the bar going with the
// work), and load, the machine's load average over the last minute when the
// case ended. Run under a display (xvfb-run).

#include "guimarketTestSupport.h"
#include "velorinMainWindow.h"
#include "velorinMultipleViews.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinTab.h"
#include "velorinBenchMachine.h"
#include "velorinBenchProgram.h"

#include <jnxComposerWriter.h>
#include <jnxPluginManager.h>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <zlib.h>

#include <charconv>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The peak resident size above the size when it started, the longest the
// window's thread went without turning to its events (the largest gap
// between the beats of a timer, the one still open when read included), and
// how far the bar of a progress dialog ran ahead of the time: at each beat
// under a dialog of a determinate range, its share shown less the share of
// the dialog's time gone; the largest, over the dialogs up 200 ms or more.
class Watch
{
public:
    Watch()
    {
        velorinBenchResetPeak();
        start = velorinBenchStatusKilobytes("VmRSS");
        ticks.setInterval(10);
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [this] {
            longest = qMax(longest, sinceTick.restart());
            const auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && dialog->maximum() > 0)
                bars.append({dialog, dialog->labelText(), since.elapsed(),
                             double(dialog->value() - dialog->minimum()) / (dialog->maximum() - dialog->minimum())});
        });
        sinceTick.start();
        since.start();
        ticks.start();
    }
    double addedMegabytes() const { return (velorinBenchStatusKilobytes("VmHWM") - start) / 1024.0; }
    double stallMs() const { return double(qMax(longest, sinceTick.elapsed())); }
    double barLead() const
    {
        double lead = 0;
        for (int first = 0, last = 0; first < bars.size(); first = last) {
            last = first;
            while (last < bars.size() && bars.at(last).dialog == bars.at(first).dialog
                   && bars.at(last).label == bars.at(first).label)
                ++last;
            const double from = double(bars.at(first).ms);
            const double span = double(bars.at(last - 1).ms) - from;
            if (span < 200)
                continue;
            for (int k = first; k < last; ++k)
                lead = qMax(lead, bars.at(k).share - (bars.at(k).ms - from) / span);
        }
        return lead;
    }

private:
    struct Bar
    {
        const QProgressDialog *dialog;
        QString label;
        qint64 ms;
        double share;
    };
    QList<Bar> bars;
    QTimer ticks;
    QElapsedTimer sinceTick;
    QElapsedTimer since;
    qint64 longest = 0;
    double start = 0;
};

struct Project
{
    Project()
    {
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
        QDir::setCurrent(folder.path());
        window.resize(1400, 900);
        window.show();
        const bool shown = QTest::qWaitForWindowExposed(&window);
        tab = window.findChild<velorinTab *>();
        spot = window.findChild<velorinSpotTab *>();
        portfolio = window.findChild<velorinPortfolioTab *>();
        DialogAnswerer answerer;
        spot->setCalibrationState(1);
        setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
        spot->setSimulationTimeStep(1);
        spot->setSpotModel(3);
        spot->setInitialSpotPrice(50);
        spot->setSpotScale(50);
        spot->setVolatility(0.05);
        spot->setMeanParameter(0);
        spot->setMeanReversion(0.05);
        click(spot, "Spot");
        while (portfolio->numberOfPowerPlants() < 3)
            QTest::mouseClick(qobject_cast<QAbstractButton *>(formField(portfolio, "Power plants", "New")),
                              Qt::LeftButton);
        fillPlants(portfolio, 3);
        setTaxOnEveryTonne(portfolio);
        portfolio->setWealth(1234);
        portfolio->setOtcElectricityProduction(0);
        portfolio->setOtcPrice(0);
        portfolio->setControlPathType(0);
        click(portfolio, "Control path simulation");
        messages = answerer.messages();
        if (!shown)
            messages << QStringLiteral("the window did not show");
    }

    static void click(QWidget *page, const char *box)
    {
        if (auto *button = qobject_cast<QAbstractButton *>(formField(page, box, "Simulate")))
            QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QString path(bool binary) const { return folder.filePath(binary ? "long-binary.vmq" : "long.vmq"); }

    // The plot views of the market and portfolio pages, those of grids too.
    QList<const velorinPlotView *> plots() const
    {
        QList<const velorinPlotView *> found;
        std::function<void(jnxAbstractView *)> add = [&](jnxAbstractView *view) {
            if (auto *plot = qobject_cast<velorinPlotView *>(view))
                found << plot;
            else if (auto *grid = qobject_cast<velorinMultipleViews *>(view))
                for (jnxAbstractView *place : grid->views())
                    add(place);
        };
        for (const velorinTabView *tabView : {static_cast<const velorinTabView *>(spot->spotView()),
                                             static_cast<const velorinTabView *>(portfolio->portfolioView())})
            for (jnxAbstractView *view : tabView->views())
                add(view);
        return found;
    }

    QTemporaryDir folder;
    velorinMainWindow window;
    velorinTab *tab = nullptr;
    velorinSpotTab *spot = nullptr;
    velorinPortfolioTab *portfolio = nullptr;
    QStringList messages;
};

// Made on first use, gone before the application.
std::unique_ptr<Project> made;

Project &project()
{
    if (!made)
        made.reset(new Project);
    return *made;
}

// Every curve sample of the plots turned to text once by std::to_chars, in
// the shortest form, in pieces of a mebibyte handed to write.
void formatSamples(const Project &p, const std::function<void(const QByteArray &)> &write)
{
    QByteArray text;
    text.reserve((1 << 20) + 128);
    char number[64];
    const auto append = [&text, &number](auto value, char after) {
        const std::to_chars_result made = std::to_chars(number, number + sizeof number, value);
        text.append(number, int(made.ptr - number));
        text += after;
    };
    for (const velorinPlotView *plot : p.plots())
        for (const velorinPlotCurve *curve : plot->plotCurveList()) {
            const int size = curve->dataSize();
            append(size, '\n');
            for (int i = 0; i < size; ++i) {
                append(curve->sampleX(i), ' ');
                append(curve->sampleY(i), '\n');
                if (text.size() >= 1 << 20) {
                    write(text);
                    text.resize(0);
                }
            }
        }
    write(text);
}

// Where the reference of a save writes the samples, which the reference of
// an open reads back.
QString referencePath(const Project &p, bool binary)
{
    return p.folder.filePath(binary ? "reference-binary" : "reference");
}

// The reference of a save: the samples formatted and written, or compressed
// and written, to a file beside the target, its data synchronized and the
// file renamed over the target; seconds.
double referenceSave(const Project &p, bool binary, qint64 *textSize)
{
    *textSize = 0;
    const QString target = referencePath(p, binary);
    const QByteArray written = QFile::encodeName(target + QStringLiteral(".new"));
    QElapsedTimer clock;
    clock.start();
    const int out = ::open(written.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto put = [out](const char *bytes, qint64 size) {
        while (size > 0) {
            const ssize_t done = ::write(out, bytes, size_t(size));
            if (done <= 0)
                return;
            bytes += done;
            size -= done;
        }
    };
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    QByteArray packed(1 << 18, Qt::Uninitialized);
    auto pack = [&](const QByteArray &text, int mode) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
        stream.avail_in = uInt(text.size());
        int result = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(packed.data());
            stream.avail_out = uInt(packed.size());
            result = deflate(&stream, mode);
            put(packed.constData(), packed.size() - qint64(stream.avail_out));
        } while (stream.avail_out == 0 || (mode == Z_FINISH && result != Z_STREAM_END));
    };
    formatSamples(p, [&](const QByteArray &text) {
        *textSize += text.size();
        if (binary)
            pack(text, Z_NO_FLUSH);
        else
            put(text.constData(), text.size());
    });
    if (binary)
        pack(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    ::fdatasync(out);
    ::close(out);
    ::rename(written.constData(), QFile::encodeName(target).constData());
    return clock.nsecsElapsed() * 1e-9;
}

// The best of a few runs of a reference: a ratio does not move with one slow
// run of it.
double best(const std::function<double()> &reference)
{
    double fastest = reference();
    for (int run = 1; run < 3; ++run)
        fastest = qMin(fastest, reference());
    return fastest;
}

// The numbers formatSamples() writes: each curve's count and samples.
qint64 sampleNumbers(const Project &p)
{
    qint64 numbers = 0;
    for (const velorinPlotView *plot : p.plots())
        for (const velorinPlotCurve *curve : plot->plotCurveList())
            numbers += 1 + 2 * qint64(curve->dataSize());
    return numbers;
}

// The reference of an open: the samples the save's reference wrote read
// back in pieces (inflated, for the binary form) and every number of their
// text converted by std::from_chars; with keep, each curve's x and y kept in
// vectors of their own, reserved by its count, as a reader that shows them
// must keep them (the program keeps them as its plots' samples). Seconds;
// -1 when not every number the plots hold was converted.
double referenceOpen(const Project &p, bool binary, bool keep)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(referencePath(p, binary));
    file.open(QIODevice::ReadOnly);
    z_stream stream{};
    inflateInit(&stream);
    QByteArray input;
    auto next = [&](QByteArray &piece) {
        if (!binary) {
            piece = file.read(1 << 16);
            return;
        }
        piece.resize(1 << 16);
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        while (stream.avail_out > 0) {
            if (stream.avail_in == 0) {
                input = file.read(1 << 16);
                if (input.isEmpty())
                    break;
                stream.next_in = reinterpret_cast<Bytef *>(input.data());
                stream.avail_in = uInt(input.size());
            }
            if (inflate(&stream, Z_NO_FLUSH) != Z_OK)
                break;
        }
        piece.resize(piece.size() - int(stream.avail_out));
    };
    double sum = 0;
    qint64 numbers = 0;
    // The samples of the curve being read still to come, x and y each one.
    qint64 left = 0;
    QVector<QVector<double>> xs, ys;
    // A number cut at the end of a piece waits in carry for the rest.
    QByteArray carry;
    QByteArray piece;
    for (;;) {
        next(piece);
        const bool last = piece.isEmpty();
        QByteArray text = carry + piece;
        const char *at = text.constData();
        const char *end = at + text.size();
        const char *cut = end;
        if (!last)
            while (cut > at && cut[-1] != ' ' && cut[-1] != '\n')
                --cut;
        while (at < cut) {
            while (at < cut && (*at == ' ' || *at == '\n'))
                ++at;
            double value = 0;
            const std::from_chars_result read = std::from_chars(at, cut, value);
            if (read.ec != std::errc())
                break;
            sum += value;
            ++numbers;
            at = read.ptr;
            if (!keep) {
            } else if (left == 0) {
                left = 2 * qint64(value);
                xs.append(QVector<double>());
                ys.append(QVector<double>());
                xs.last().reserve(int(value));
                ys.last().reserve(int(value));
            } else {
                (left-- % 2 == 0 ? xs : ys).last().append(value);
            }
        }
        if (last)
            break;
        carry = QByteArray(cut, int(end - cut));
    }
    inflateEnd(&stream);
    const double seconds = clock.nsecsElapsed() * 1e-9;
    benchmark::DoNotOptimize(sum);
    return numbers == sampleNumbers(p) ? seconds : -1;
}

// Saves or opens through the window's slots, the time taken and what the
// watch saw.
struct Measure
{
    bool done = false;
    double seconds = 0;
    double addedMegabytes = 0;
    double stallMs = 0;
    double barLead = 0;
};

Measure measure(const std::function<bool()> &work)
{
    Measure m;
    Watch watch;
    QElapsedTimer clock;
    clock.start();
    m.done = work();
    m.seconds = clock.nsecsElapsed() * 1e-9;
    m.addedMegabytes = watch.addedMegabytes();
    // What the work left queued for the window runs in the watch too.
    QEventLoop after;
    QTimer::singleShot(500, &after, &QEventLoop::quit);
    after.exec();
    m.stallMs = watch.stallMs();
    m.barLead = watch.barLead();
    return m;
}

void report(benchmark::State &state, const Measure &m, double reference, const QString &path)
{
    state.counters["s"] = m.seconds;
    state.counters["reference_s"] = reference;
    state.counters["ratio"] = m.seconds / reference;
    state.counters["added_MB"] = m.addedMegabytes;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
    state.counters["stall_ms"] = m.stallMs;
    state.counters["bar_lead_pct"] = m.barLead * 100;
    state.counters["load"] = velorinBenchLoad();
}

// Makes path, in the asked form, the window's current project, whose Save
// writes it in that form: saved through the tab container, then opened
// through the window. Empty when done, else what went wrong.
QString makeCurrent(Project &p, const QString &path, bool binary)
{
    {
        DialogAnswerer answerer;
        if (!p.tab->compositionSave(path, binary ? jnxComposerWriter::Binary : jnxComposerWriter::Ascii))
            return QStringLiteral("the project was not saved ") + answerer.messages().join(' ');
    }
    // The project made for the bench has never been saved: the window asks
    // whether to save it first, and the save above stands for that.
    DialogAnswerer discarding(QStringList(), QMessageBox::Discard);
    p.window.openProject(path);
    QStringList said = discarding.messages();
    if (!said.isEmpty() && said.first().startsWith(QLatin1String("Save changes")))
        said.removeFirst();
    return said.join(' ');
}

void BM_Save(benchmark::State &state)
{
    Project &p = project();
    if (!p.messages.isEmpty()) {
        state.SkipWithError(qPrintable(p.messages.join(' ')));
        return;
    }
    const bool binary = state.range(0) == 1;
    const QString path = p.path(binary);
    const QString notCurrent = makeCurrent(p, path, binary);
    if (!notCurrent.isEmpty()) {
        state.SkipWithError(qPrintable("the project could not be made the window's: " + notCurrent));
        return;
    }
    for (auto _ : state) {
        DialogAnswerer answerer;
        const Measure m = measure([&] { return p.window.saveProject(); });
        if (!m.done || !answerer.messages().isEmpty()) {
            state.SkipWithError(qPrintable("the project was not saved " + answerer.messages().join(' ')));
            return;
        }
        qint64 textSize = 0;
        report(state, m, best([&] { return referenceSave(p, binary, &textSize); }), path);
        state.counters["reference_text_MB"] = double(textSize) / (1 << 20);
    }
}
BENCHMARK(BM_Save)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Opens the project in the asked form through the window's slot: in the
// bench's window (at_start 0), or in a window made anew, shown and painted
// before the open starts (at_start 1). The best of a few opens, as of the reference.
void BM_Open(benchmark::State &state)
{
    Project &p = project();
    const bool binary = state.range(0) == 1;
    const bool atStart = state.range(1) == 1;
    const QString path = p.path(binary);
    if (!QFileInfo::exists(path) || !QFileInfo::exists(referencePath(p, binary))) {
        state.SkipWithError("no saved project (the save case runs first)");
        return;
    }
    for (auto _ : state) {
        Measure fastest;
        for (int run = 0; run < 3; ++run) {
            DialogAnswerer answerer;
            std::unique_ptr<velorinMainWindow> made;
            velorinMainWindow *window = &p.window;
            if (atStart) {
                made.reset(new velorinMainWindow);
                window = made.get();
                window->resize(1400, 900);
            }
            // As the program does with a file named on its command line:
            // the window shown and painted, then the open from the event loop.
            if (atStart) {
                window->show();
                if (!QTest::qWaitForWindowExposed(window)) {
                    state.SkipWithError("the new window was not shown");
                    return;
                }
                QCoreApplication::processEvents();
            }
            // A failed open says so in a message box.
            const Measure m = measure([&] {
                window->openProject(path);
                return true;
            });
            if (!m.done || !answerer.messages().isEmpty()) {
                state.SkipWithError(qPrintable("the project did not open " + answerer.messages().join(' ')));
                return;
            }
            if (run == 0 || m.seconds < fastest.seconds)
                fastest = m;
        }
        const double reference = best([&] { return referenceOpen(p, binary, false); });
        const double kept = best([&] { return referenceOpen(p, binary, true); });
        if (reference < 0 || kept < 0) {
            state.SkipWithError("the reference did not convert every number of the plots");
            return;
        }
        report(state, fastest, reference, path);
        state.counters["reference_kept_s"] = kept;
        state.counters["ratio_kept"] = fastest.seconds / kept;
    }
}
BENCHMARK(BM_Open)
    ->ArgNames({"binary", "at_start"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// The program started on path with painting logged and the stall probe
// loaded: the seconds from its exec to the last flush of its window before
// two seconds without any flush, -1 when its window never flushed; the
// longest window-thread gap the probe printed by then, -1 when it printed
// none; its last words then.
struct Shown
{
    double seconds = -1;
    double stallMs = -1;
    QByteArray lastWords;
};

Shown startProgram(const QString &path)
{
    Shown shown;
    double lastFlush = -1;
    const double quietSeconds = 2;
    const QByteArray probe("velorinBenchStallProbe: ");
    QProcessEnvironment added;
    added.insert("LD_PRELOAD", QStringLiteral(VELORIN_STALL_PROBE));
    velorinBenchRunProgram(
        QStringLiteral(VELORIN_PROGRAM), {path}, 180000,
        [&](const QByteArray *line, double now) {
            if (line && line->startsWith(probe)) {
                shown.stallMs = qMax(shown.stallMs, line->mid(probe.size()).split(' ').value(0).toDouble());
            } else if (line && !line->startsWith("qt.widgets.painting")) {
                shown.lastWords = *line;
            } else if (line) {
                lastFlush = now;
                if (line->contains(" of velorinMainWindow("))
                    shown.seconds = now;
            }
            return shown.seconds < 0 || now - lastFlush <= quietSeconds;
        },
        added);
    return shown;
}

void BM_Program(benchmark::State &state)
{
    Project &p = project();
    const bool binary = state.range(0) == 1;
    const QString path = p.path(binary);
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("no saved project (the save case runs first)");
        return;
    }
    for (auto _ : state) {
        const Shown shown = startProgram(path);
        if (shown.seconds < 0) {
            state.SkipWithError(("the window never painted: " + shown.lastWords).constData());
            return;
        }
        state.SetIterationTime(shown.seconds);
        state.counters["s"] = shown.seconds;
        state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
        state.counters["stall_ms"] = shown.stallMs;
        state.counters["load"] = velorinBenchLoad();
    }
}
BENCHMARK(BM_Program)->ArgName("binary")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.reset();
    jnxPluginManager::instance()->uninitialize();
    return 0;
}
