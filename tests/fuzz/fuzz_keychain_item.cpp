// A keychain item of the credit store: stored and read back as bytes, then read as the store reads a
// number (strict UTF-8, the whole text one finite number), whose text form reads back the same.
#include "FuzzSupport.h"
#include "platform/Keychain.h"
#include "services/TimeManager.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::useOwnRoot();
    const QByteArray input = fuzz::bytes(data, size);
    const QString service = TimeManager::kService;
    const QString account = TimeManager::kRemainingTimeKey;
    fuzz::require(platform::Keychain::write(service, account, input) == platform::Keychain::Status::Success,
                  "an item of any bytes is stored");
    const auto item = platform::Keychain::read(service, account);
    fuzz::require(item.found() && item.data == input, "an item reads back as it was written");

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(item.data);
    if (utf8.hasError())
        return 0;
    if (const auto value = TimeManager::parseDouble(text)) {
        const auto again = TimeManager::parseDouble(TimeManager::doubleText(*value));
        fuzz::require(again && *again == *value, "a stored number's text form reads back as the same number");
    }
    return 0;
}
