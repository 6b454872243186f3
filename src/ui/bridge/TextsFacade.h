#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Translated texts and the display typeface for QML. A binding that passes the language setting in
// follows it, since the setting is an argument of the call.
class TextsFacade : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON

public:
    explicit TextsFacade(QObject* parent = nullptr) : QObject(parent) {}

    // The text of a key (its raw name, e.g. "servers") in the language whose raw value is given; an
    // unknown language reads as English.
    Q_INVOKABLE static QString text(const QString& key, const QString& languageRaw);
    // The dot-matrix face at `size` logical pixels (the screens' points).
    Q_INVOKABLE static QFont dotMatrix(double size);
    // The system face at `size` logical pixels, with a weight from QFont::Weight.
    Q_INVOKABLE static QFont system(double size, int weight = QFont::Normal);
    // The system's fixed-pitch face at `size` logical pixels (version numbers, resolver addresses).
    Q_INVOKABLE static QFont monospaced(double size);
    // The colour emoji face first (flags, the Auto entry's bolt), then the system face.
    Q_INVOKABLE static QFont emoji(double size);
    // The same face at another size in logical pixels (a text shrunk to fit its box).
    Q_INVOKABLE static QFont resized(const QFont& font, double size);
};
