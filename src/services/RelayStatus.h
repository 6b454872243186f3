#pragma once

#include <QByteArray>
#include <optional>

// A relay's load report: one JSON object with the whole numbers "idle", "active", "capacity" and the
// number "load"; other keys are ignored. Only the load is used (lower is better).
struct RelayStatus {
    qint64 idle = 0;
    qint64 active = 0;
    qint64 capacity = 0;
    double load = 0.0;

    // nullopt when the body is not such an object (not JSON, a key missing or null, a fraction in an
    // integer key, an integer beyond 64 bits).
    static std::optional<RelayStatus> decode(const QByteArray& body);
};
