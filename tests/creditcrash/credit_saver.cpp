// Says "starting", restores the credit (printing "loaded <value>"), then saves new values forever, announcing
// each one
// ("saving <value>") before it is stored. Values are distinct per run: run * 1000 + a quarter step.
#include "services/TimeManager.h"

#include <QCoreApplication>
#include <cstdlib>
#include <unistd.h>

namespace {
void say(const QByteArray& line) {
    const QByteArray out = line + '\n';
    // One write per line, unbuffered: a kill never leaves an announced value half-said.
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, out.constData(), size_t(out.size()));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int run = argc > 1 ? std::atoi(argv[1]) : 1;
    say("starting");
    TimeManager& manager = TimeManager::shared();
    say("loaded " + TimeManager::doubleText(manager.remainingTime()).toUtf8());
    for (long i = 0;; ++i) {
        const double value = run * 1000.0 + double(i % 3000) * 0.25 + 0.125;
        say("saving " + TimeManager::doubleText(value).toUtf8());
        manager.setRemainingTime(value);
        manager.save();
    }
}
