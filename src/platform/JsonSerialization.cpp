/*
 * Writes a QJsonValue as compact JSON text by recursing through arrays and objects. Strings are
 * escaped byte by byte over their UTF-8 form. Numbers that are whole and within double's exact
 * integer range are printed as integers, and every other finite number is printed in its shortest
 * round-trip form. Object members are emitted in the byte order of their UTF-8 keys, so equal
 * values always give equal bytes.
 */
#include "platform/JsonSerialization.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace platform::JsonSerialization {

namespace {

void writeString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    // Bytes of 0x80 and above fall through to the plain append, so multibyte UTF-8 sequences are
    // copied intact.
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '/': out.append("\\/"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (u < 0x20) {
                out.append("\\u00");
                out.append(hex[u >> 4]);
                out.append(hex[u & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void writeNumber(QByteArray& out, double d)
{
    char buffer[64];
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(d)) {
        out.append("null");
        return;
    }
    // Below 2^53, a whole double converts to long long exactly. For example, 3.0 gives "3", and
    // -0.0 also gives "0".
    if (d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(d));
        out.append(buffer, int(r.ptr - buffer));
        return;
    }
    // Shortest text that reads back as the same double, e.g. 0.1 gives "0.1" and 1e20 gives
    // "1e+20".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, int(r.ptr - buffer));
}

void write(QByteArray& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out.append("null"); break;
    case QJsonValue::Bool: out.append(value.toBool() ? "true" : "false"); break;
    case QJsonValue::Double: writeNumber(out, value.toDouble()); break;
    case QJsonValue::String: writeString(out, value.toString()); break;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue& element : value.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            write(out, element);
        }
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        std::vector<std::pair<QByteArray, QString>> keys;
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.emplace_back(it.key().toUtf8(), it.key());
        // Sorted by UTF-8 bytes rather than by QString's UTF-16 order. The two orders differ for
        // characters outside the Basic Multilingual Plane.
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out.append('{');
        bool first = true;
        for (const auto& [bytes, key] : keys) {
            if (!first)
                out.append(',');
            first = false;
            writeString(out, key);
            out.append(':');
            write(out, object.value(key));
        }
        out.append('}');
        break;
    }
    }
}

} // namespace

QByteArray sortedCompact(const QJsonValue& value)
{
    QByteArray out;
    write(out, value);
    return out;
}

} // namespace platform::JsonSerialization
