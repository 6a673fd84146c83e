// Loaded into the program through LD_PRELOAD: from the first paint of the
// program's main window on, the longest gap between the beats of a 10 ms
// timer on the window's thread (the longest the thread went without turning
// to its events, nested loops of dialogs included). Each new longest is
// printed on the error output as "velorinBenchStallProbe: <ms> ms".

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace {

class StallProbe : public QObject
{
public:
    StallProbe() : QObject(QCoreApplication::instance()) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->inherits("QMainWindow")) {
            QCoreApplication::instance()->removeEventFilter(this);
            start();
        }
        return false;
    }

private:
    void start()
    {
        beats.setInterval(10);
        beats.setTimerType(Qt::PreciseTimer);
        connect(&beats, &QTimer::timeout, this, [this] {
            const qint64 gap = sinceBeat.restart();
            if (gap <= longest)
                return;
            longest = gap;
            std::fprintf(stderr, "velorinBenchStallProbe: %lld ms\n", static_cast<long long>(longest));
            std::fflush(stderr);
        });
        sinceBeat.start();
        beats.start();
    }

    QTimer beats;
    QElapsedTimer sinceBeat;
    qint64 longest = 0;
};

void startProbe()
{
    new StallProbe;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
