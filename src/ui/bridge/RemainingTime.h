#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// How the remaining-time capsule reads the credit: its "HH:MM:SS" text and the colour band it falls in.
class RemainingTime : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Level { Critical, Low, Normal };
    Q_ENUM(Level)

    static constexpr double kCriticalBelow = 60;
    static constexpr double kLowBelow = 300;

    explicit RemainingTime(QObject* parent = nullptr) : QObject(parent) {}

    // Whole seconds toward zero, negatives as 0; hours keep growing past two digits.
    Q_INVOKABLE static QString format(double seconds);
    // Critical under a minute, Low under five minutes, else Normal.
    Q_INVOKABLE static Level level(double seconds);
    // The "WATCH MORE" button shows while not connected with less than five minutes left.
    Q_INVOKABLE static bool offersMore(double seconds) { return seconds < kLowBelow; }
};
