// A defaults suite file as another process (or damage) may have left it: every value read keeps its
// type across a write and a read.
#include "FuzzSupport.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The suite's file is placed under the temporary root because useOwnRoot sets BRASKVPN_ROOT before
// the suite is built.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::useOwnRoot();
    const QByteArray input = fuzz::bytes(data, size);
    platform::UserDefaults defaults(QStringLiteral("group.fuzz"));
    defaults.setBool(QStringLiteral("seed"), true); // makes the folder
    QFile file(defaults.filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    // The fuzz input replaces the suite's file whole, so the reads below see whatever bytes were
    // chosen, whether or not they are JSON.
    file.write(input);
    file.close();

    // QJsonObject keys come back sorted, and only the first four are checked, which bounds the
    // work per input; input that is not a JSON object gives no keys.
    const QStringList keys = QJsonDocument::fromJson(input).object().keys().mid(0, 4);
    for (const QString& key : keys) {
        // A key the store does not surface gives an invalid QVariant and is skipped.
        const QVariant value = defaults.object(key);
        if (!value.isValid())
            continue;
        const int type = value.typeId();
        fuzz::require(type == QMetaType::Bool || type == QMetaType::LongLong || type == QMetaType::Double ||
                          type == QMetaType::QString,
                      "a stored value is a bool, an integer, a double or a string");
        // Every typed getter runs on every stored type; results are ignored, and only crashes
        // count.
        defaults.boolForKey(key);
        defaults.integerForKey(key);
        defaults.doubleForKey(key);
        defaults.stringForKey(key);
        fuzz::require(defaults.setValue(key, value), "a value read can be written back");
        const QVariant again = defaults.object(key);
        fuzz::require(again.typeId() == type && again == value, "the value keeps its type and value");
    }
    // Even after unreadable content, the suite must take a new write and read it back.
    fuzz::require(defaults.setInteger(QStringLiteral("written"), 42) &&
                      defaults.integerForKey(QStringLiteral("written")) == 42,
                  "a suite of any content takes a write");
    return 0;
}
