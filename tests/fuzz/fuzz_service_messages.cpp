// What a client or the VPN service reads off the local socket: lines cut into messages, arriving in
// pieces, and the profiles they carry decoded.
#include "FuzzSupport.h"
#include "platform/vpn/ServiceLink.h"
#include "platform/vpn/TunnelProviderManager.h"

using namespace platform::vpn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the rest arrives in.
    const qsizetype piece = 1 + data[0];
    const QByteArray input = fuzz::bytes(data + 1, size - 1);
    QByteArray buffer;
    QList<QJsonObject> messages;
    bool ok = true;
    for (qsizetype at = 0; ok && at < input.size(); at += piece) {
        buffer.append(input.mid(at, piece));
        ok = ServiceLink::takeMessages(buffer, &messages);
        fuzz::require(!ok || !buffer.contains('\n'), "every complete line is taken");
        fuzz::require(!ok || buffer.size() <= ServiceLink::kMaxMessageBytes, "what is kept stays within the limit");
    }
    for (const QJsonObject& message : std::as_const(messages)) {
        fuzz::require(ServiceLink::frame(message).count('\n') == 1, "a message frames as one line");
        const QJsonValue profile = message.value(QStringLiteral("profile"));
        if (profile.isObject())
            TunnelProviderManager::fromJson(profile.toObject());
    }
    return 0;
}
