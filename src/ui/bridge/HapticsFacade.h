#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The shared haptics as QML sees them: one call per kind of feedback the screens play.
class HapticsFacade : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Haptics)
    QML_SINGLETON

public:
    explicit HapticsFacade(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void softImpact();
    Q_INVOKABLE void lightImpact();
    Q_INVOKABLE void mediumImpact();
    Q_INVOKABLE void successNotification();
    Q_INVOKABLE void warningNotification();
    Q_INVOKABLE void selectionChanged();

    // One impact from a generator made for this tap alone, not the shared one (the settings rows and
    // cards, the language rows).
    Q_INVOKABLE void freshLightImpact();
    Q_INVOKABLE void freshMediumImpact();
};
