// The 3-D view's PDF export of a surface of 101, 201 and 301 points a side,
// smooth (a paraboloid) and wavy (three waves each way, hiding parts of
// itself), in a view of 800 x 600 pixels: seconds per export and the peak
// resident memory the export adds (Linux: the peak is reset before each
// export through /proc/self/clear_refs). The last page of each case is
// rendered by Ghostscript and checked against the screen as the view's PDF
// test checks it: every text dark on the light page, no line amid the
// surface, the surface in the screen's colours; a page that fails fails the
// benchmark. Needs a display
// (OpenGL): xvfb-run.
#include "Plot3DPdfPicture.h"
#include "Plot3DPlotOf.h"
#include "velorinBenchMachine.h"

#include "jnxContainerVector.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

enum Shape { Smooth, Wavy };

// A shown view of the surface with titles, as the HJB tab shows its value function.
struct ShownSurface
{
    ShownSurface(int n, Shape shape)
    {
        for (int i = 0; i < n; ++i) {
            x << -1.0 + 2.0 * i / (n - 1);
            y << -1.0 + 2.0 * i / (n - 1);
        }
        const double pi = std::acos(-1.0);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                z << (shape == Smooth ? x.at(i) * x.at(i) + y.at(j) * y.at(j)
                                      : std::sin(3.0 * pi * x.at(i)) * std::cos(3.0 * pi * y.at(j)));
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = std::make_unique<velorinPlot3DView>(&window);
        layout->addWidget(view->widget());
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window) && surface()->hasValidContext();
        view->setData(&x, &y, &z);
        view->setTitle(QStringLiteral("Value function"));
        view->setAxisTitleX(QStringLiteral("Emission"));
        view->setAxisTitleY(QStringLiteral("Price"));
        view->setAxisTitleZ(QStringLiteral("Value"));
        view->setLegendTitle(QStringLiteral("Level"));
        view->update();
    }

    velorinPlot3DViewPrivate *surface() { return plotOf(*view); }

    // Empty when the page shows what the screen shows; otherwise what it does not.
    std::string pictureFault(const QString &pdf, const QString &folder)
    {
        const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
        if (gs.isEmpty())
            return "Ghostscript (gs) is needed to check the page";
        surface()->updateGL();
        const QImage screen = surface()->grabFrameBuffer(false).convertToFormat(QImage::Format_RGB32);
        const QImage page = plot3DPdfPicture::rendered(gs, pdf, folder + QStringLiteral("/page.png"));
        if (page.isNull() || page.size() != screen.size())
            return "the page could not be rendered at the view's size";
        using Text = velorinPlot3DTickPlanner::Text;
        QList<Text> texts = surface()->tickPlanner.titles() + surface()->tickPlanner.legendNumbers();
        for (const QList<Text> &numbers : surface()->tickPlanner.numbers())
            texts << numbers;
        for (const Text &text : texts)
            if (!plot3DPdfPicture::darkOnLight(page, text))
                return "text " + text.text.toStdString() + " not dark on light";
        const int lines = plot3DPdfPicture::linesOverSurface(page, screen);
        if (lines >= 20)
            return std::to_string(lines) + " dark pixels amid the surface";
        const double mismatch = plot3DPdfPicture::surfaceMismatch(page, screen);
        if (mismatch >= 0.01)
            return std::to_string(100.0 * mismatch) + " % of the surface in other colours";
        return std::string();
    }

    jnxContainerVector<double> x, y, z;
    QWidget window;
    std::unique_ptr<velorinPlot3DView> view;
    bool exposed = false;
};

void pdfExport(benchmark::State &state)
{
    const int n = int(state.range(0));
    const Shape shape = Shape(state.range(1));
    ShownSurface shown(n, shape);
    if (!shown.exposed) {
        state.SkipWithError("no OpenGL view: run under a display");
        return;
    }
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("surface.pdf"));
    double seconds = 0.0;
    double peakKiloBytes = -1.0;
    for (auto _ : state) {
        const bool peakReset = velorinBenchResetPeak();
        const double before = velorinBenchStatusKilobytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        const bool written = shown.surface()->writePicture(pdf);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (!written) {
            state.SkipWithError("the export wrote nothing");
            return;
        }
        if (peakReset && before >= 0)
            peakKiloBytes = std::max(peakKiloBytes, velorinBenchStatusKilobytes("VmHWM") - before);
    }
    const std::string fault = shown.pictureFault(pdf, folder.path());
    state.counters["s/export"] = seconds / double(state.iterations());
    state.counters["peakAddedMB"] = peakKiloBytes >= 0 ? peakKiloBytes / 1024.0 : -1.0;
    state.counters["fileMB"] = QFileInfo(pdf).size() / 1048576.0;
    state.SetLabel(shape == Smooth ? "smooth" : "wavy");
    if (!fault.empty())
        state.SkipWithError(("the page differs from the screen: " + fault).c_str());
}
BENCHMARK(pdfExport)
    ->ArgNames({"n", "wavy"})
    ->ArgsProduct({{101, 201, 301}, {Smooth, Wavy}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
