/*
 * Groups consecutive servers.json entries that differ only in "relay_address" into servers and
 * maps an entry to its index in the app's server list, where index 0 is Auto.
 */
#include "platform/vpn/ServerGroups.h"

#include <QJsonObject>

namespace platform::vpn::ServerGroups {

namespace {
QJsonObject withoutRelay(const QJsonValue& entry) {
    QJsonObject object = entry.toObject();
    object.remove(QStringLiteral("relay_address"));
    return object;
}
} // namespace

QList<int> serverOrdinals(const QJsonArray& entries) {
    QList<int> ordinals;
    ordinals.reserve(entries.size());
    int ordinal = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Only neighbours are compared: entries A(r1), A(r2), B(r1) give ordinals 0, 0, 1, while
        // A, B, A gives 0, 1, 2; appServerIndex for the third entry of the first list is 2.
        if (i == 0 || withoutRelay(entries.at(i)) != withoutRelay(entries.at(i - 1)))
            ++ordinal;
        ordinals.append(ordinal);
    }
    return ordinals;
}

int appServerIndex(const QJsonArray& entries, int entryIndex) {
    if (entryIndex < 0 || entryIndex >= entries.size())
        return -1;
    return 1 + serverOrdinals(entries).at(entryIndex);
}

} // namespace platform::vpn::ServerGroups
