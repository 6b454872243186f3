#include "DisplayGuard.h"

#include "platform/LogText.h"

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

// What Qt said, escaped like any other outside value: it may quote the display variables, which can hold
// anything. Every held message goes through here, whether the start fails or succeeds.
QString escapedText(const QString& text)
{
    return platform::logEscaped(text.trimmed());
}

// One line of what Qt said, after the display failure's own line.
QString qtLine(const QByteArray& category, const QString& text)
{
    const QString said =
        category.isEmpty() || category == "default" ? text : QString::fromUtf8(category) + QStringLiteral(": ") + text;
    return QStringLiteral("BraskVPN: Qt: %1\n").arg(escapedText(said));
}

[[noreturn]] void giveUp(const QByteArray& category, const QString& fatal)
{
    const auto variable = [](const char* name) { return platform::logEscaped(qEnvironmentVariable(name)); };
    QString out = QStringLiteral("BraskVPN: cannot open a display (DISPLAY=%1 WAYLAND_DISPLAY=%2 QT_QPA_PLATFORM=%3); "
                                 "start it in a desktop session\n")
                      .arg(variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM"));
    // Why Qt gave up: the warnings it gave on the way (the display it could not reach, the plugin it could
    // not load), then its own last word.
    for (const Held& message : std::as_const(*held)) {
        if (message.type != QtDebugMsg && message.type != QtInfoMsg)
            out += qtLine(message.category, message.text);
    }
    out += qtLine(category, fatal);
    std::fputs(out.toUtf8().constData(), stderr);
    std::fflush(stderr);
    ::_exit(2);
}

void holdOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg)
        giveUp(QByteArray(context.category), text);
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
        // A start that fell back to the next platform in the list replays the previous one's warnings here.
        qt_message_output(message.type, context, escapedText(message.text));
    }
    delete std::exchange(held, nullptr);
}
