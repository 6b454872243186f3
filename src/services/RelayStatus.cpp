/*
 * Parses a relay's JSON load report into RelayStatus, rejecting the whole report if any of the
 * four fields is missing or of the wrong kind.
 */
#include "services/RelayStatus.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A whole JSON number within 64 bits; a fraction, a string or null is no integer.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    const qint64 a = value.toInteger(0);
    // toInteger gives its default for anything that is not a whole number. So a 0 that turns into
    // 1 under another default means no integer was there, while a real 0 gives 0 both times.
    if (a == 0 && value.toInteger(1) == 1)
        return std::nullopt;
    return a;
}
} // namespace

std::optional<RelayStatus> RelayStatus::decode(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto idle = wholeNumber(object.value(QLatin1String("idle")));
    const auto active = wholeNumber(object.value(QLatin1String("active")));
    const auto capacity = wholeNumber(object.value(QLatin1String("capacity")));
    const QJsonValue load = object.value(QLatin1String("load"));
    // The load accepts any JSON number, fractions included, but not a string.
    if (!idle || !active || !capacity || !load.isDouble())
        return std::nullopt;
    return RelayStatus{*idle, *active, *capacity, load.toDouble()};
}
