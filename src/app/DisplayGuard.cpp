#include "DisplayGuard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <unistd.h>

namespace {
struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<Held>* held = nullptr;

void holdOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        std::fprintf(stderr,
                     "BraskVPN: cannot open a display (DISPLAY=%s WAYLAND_DISPLAY=%s QT_QPA_PLATFORM=%s); "
                     "start it in a desktop session\n",
                     display.constData(), wayland.constData(), platform.constData());
        std::fflush(stderr);
        ::_exit(2);
    }
    held->append(Held{type, QByteArray(context.category), text});
}
} // namespace

DisplayGuard::DisplayGuard()
{
    held = new QList<Held>;
    previousHandler = qInstallMessageHandler(holdOrGiveUp);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(previousHandler);
    for (const Held& message : std::as_const(*held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    delete std::exchange(held, nullptr);
}
