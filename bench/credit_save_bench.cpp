// How long saving the credit holds the GUI thread, and how long until it is on the disk.
//
//   build/bench/bench_credit_save [saves]      (default 200)
//
// A save is what leaving the foreground, each connected minute and the quit do: the credit and the time
// of the save, each as a keychain item (removed, then written) and in the shared suite. The bench times
// TimeManager::save() on the GUI thread with a monotonic clock, then the time until every write it
// queued is done (each a synced, atomic replace). It prints the median, the 90th percentile and the
// maximum of both. Data root: a fresh temporary folder (BRASKVPN_ROOT) on the file system of the
// system's temporary folder.
#include "platform/DefaultsWriter.h"
#include "services/TimeManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

void print(const char* what, const std::vector<double>& millis)
{
    std::printf("%s over %zu saves: median %.3f ms, p90 %.3f ms, max %.3f ms\n", what, millis.size(),
                percentile(millis, 0.5), percentile(millis, 0.9), percentile(millis, 1.0));
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int saves = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("BRASKVPN_ROOT", QFile::encodeName(root.path()));

    TimeManager manager;
    platform::DefaultsWriter::waitForAll();
    std::vector<double> gui;
    std::vector<double> stored;
    for (int i = 0; i < saves; ++i) {
        manager.setRemainingTime(900.0 - i);
        QElapsedTimer timer;
        timer.start();
        manager.save();
        gui.push_back(double(timer.nsecsElapsed()) / 1e6);
        platform::DefaultsWriter::waitForAll();
        stored.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    print("GUI thread per save", gui);
    print("until stored", stored);
    return 0;
}
