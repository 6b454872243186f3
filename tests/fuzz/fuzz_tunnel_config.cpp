// The tunnel configuration the extension reads (config.json), and the file name it is given.
#include "FuzzSupport.h"
#include "PacketTunnelProvider.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(input);
    // Only a JSON object is checked, and a returned problem must carry a non-empty reason.
    if (document.isObject()) {
        const auto problem = PacketTunnelProvider::configProblem(document.object());
        fuzz::require(!problem || !problem->isEmpty(), "a refusal says why");
    }
    // The same bytes read as UTF-8 test the name check: an accepted name may hold no slash and may
    // not be "..".
    const QString name = QString::fromUtf8(input);
    if (PacketTunnelProvider::isPlainFileName(name))
        fuzz::require(!name.contains(QLatin1Char('/')) && name != QLatin1String(".."), "a plain name leaves no folder");
    return 0;
}
