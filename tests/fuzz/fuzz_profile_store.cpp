// The VPN service's profile store file as it may be found on disk: read, every profile decoded, and a
// save that either succeeds or leaves the file exactly as it was.
#include "FuzzSupport.h"
#include "platform/Paths.h"
#include "platform/vpn/ProfileStore.h"
#include "platform/vpn/TunnelProviderManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace platform::vpn;

namespace {
// A file that cannot be opened reads as empty bytes, so it compares unequal to any non-empty
// input.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::useOwnRoot();
    const QByteArray input = fuzz::bytes(data, size);
    ProfileStore store;
    // Under a fresh root the store's folder may not exist yet, so it is made before the file is
    // written.
    QDir().mkpath(QFileInfo(ProfileStore::path()).path());
    QFile file(ProfileStore::path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(input);
    file.close();

    QString error;
    const auto profiles = store.readAll(&error);
    // readAll must either return profiles with no error text, or return nothing and fill in the
    // reason.
    fuzz::require(profiles.has_value() == error.isEmpty(), "the store reads or says why not");
    if (profiles) {
        for (const QJsonValue& value : *profiles) {
            QString why;
            // Each decoded profile is encoded and decoded again; a failure on either pass is
            // accepted, and only crashes count.
            if (const auto manager = TunnelProviderManager::fromJson(value.toObject(), &why))
                TunnelProviderManager::fromJson(manager->toJson());
        }
    }
    const QJsonObject ours{{"identifier", "fuzz-profile"}, {"enabled", true}};
    error.clear();
    // A save that reports Failed must leave the fuzzer's bytes untouched; any other result is
    // allowed only when the read above succeeded.
    const auto result = store.save(ours, true, &error);
    if (result == ProfileStore::SaveResult::Failed)
        fuzz::require(fileBytes(ProfileStore::path()) == input, "a failed save leaves the store as it was");
    else
        fuzz::require(profiles.has_value(), "only a readable store is saved over");
    return 0;
}
