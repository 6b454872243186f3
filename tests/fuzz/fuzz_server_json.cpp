// A server entry as servers.json and the built-in table hold it, and the grouping of servers.json
// entries into servers.
#include "FuzzSupport.h"
#include "models/ServerModel.h"
#include "platform/vpn/ServerGroups.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    // A top-level array gives its entries and a single object becomes one entry; any other input
    // leaves the list empty, and the checks run on nothing.
    QJsonArray entries = document.array();
    if (document.isObject())
        entries.append(document.object());
    for (const QJsonValue& entry : std::as_const(entries)) {
        QString error;
        // The error text is filled exactly when decoding fails; a success must equal the server
        // decoded from its own JSON.
        const auto server = ServerModel::fromJson(entry.toObject(), &error);
        fuzz::require(server.has_value() == error.isEmpty(), "a server decodes or says why not");
        if (server)
            fuzz::require(ServerModel::fromJson(server->toJson()) == server, "a decoded server survives a round trip");
    }
    // Ordinals start at zero or above and rise by at most one per entry; for example, ordinals
    // 0,0,1 give app indices 1,1,2.
    const QList<int> ordinals = platform::vpn::ServerGroups::serverOrdinals(entries);
    fuzz::require(ordinals.size() == entries.size(), "one ordinal per entry");
    for (qsizetype i = 0; i < ordinals.size(); ++i) {
        fuzz::require(ordinals.at(i) >= 0 && (i == 0 || ordinals.at(i) - ordinals.at(i - 1) <= 1), "ordinals rise by at most one");
        fuzz::require(platform::vpn::ServerGroups::appServerIndex(entries, int(i)) == 1 + ordinals.at(i), "never the Auto entry");
    }
    return 0;
}
