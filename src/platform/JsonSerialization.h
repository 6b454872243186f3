#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace platform::JsonSerialization {

// Compact JSON with object keys in ascending byte order, written the way the tunnel extension's side
// expects it: UTF-8, "/" escaped as "\/", no whitespace, no trailing newline. Integral numbers are
// written without a fraction.
QByteArray sortedCompact(const QJsonValue& value);

} // namespace platform::JsonSerialization
