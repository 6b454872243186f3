// How long one switch flip on the settings screen holds the GUI thread.
//
//   build/bench/bench_settings_flip [flips]      (default 200)
//
// A flip does on the GUI thread what the settings screen does for a tapped switch: the row's write of
// the new value, the screen's second write of it, then the copy to the shared defaults. The bench times
// those calls with a monotonic clock, then (untimed) lets every queued defaults write finish, and adds
// the time the GUI thread then spends delivering their outcomes. It prints the median, the 90th
// percentile and the maximum over all flips. Data root: a fresh temporary folder (BRASKVPN_ROOT) on the
// file system of the system's temporary folder.
#include "platform/UserDefaults.h"
#include "viewmodels/SettingsViewModel.h"

#if __has_include("platform/DefaultsWriter.h")
#include "platform/DefaultsWriter.h"
#define BENCH_HAS_WRITER 1
#endif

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

void settle()
{
#ifdef BENCH_HAS_WRITER
    platform::DefaultsWriter::waitForAll();
#endif
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int flips = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("BRASKVPN_ROOT", QFile::encodeName(root.path()));

    SettingsViewModel model;
    settle();
    QCoreApplication::processEvents();

    std::vector<double> millis;
    millis.reserve(size_t(flips));
    for (int i = 0; i < flips; ++i) {
        const bool value = !model.killSwitch();
        QElapsedTimer tap;
        tap.start();
        model.setKillSwitch(value);
        model.setKillSwitch(value);
        model.syncToSharedDefaults();
        qint64 gui = tap.nsecsElapsed();

        settle();
        QElapsedTimer outcomes;
        outcomes.start();
        QCoreApplication::processEvents();
        gui += outcomes.nsecsElapsed();
        millis.push_back(double(gui) / 1e6);
    }
    if (platform::UserDefaults::standard().object(QStringLiteral("killSwitch")) != QVariant(model.killSwitch())) {
        std::fprintf(stderr, "the last flip was not stored\n");
        return 1;
    }
    std::printf("GUI thread per flip over %d flips: median %.3f ms, p90 %.3f ms, max %.3f ms\n", flips,
                percentile(millis, 0.5), percentile(millis, 0.9), percentile(millis, 1.0));
    return 0;
}
