// The version policy file from the maker's web server, and the version texts in it.
#include "FuzzSupport.h"
#include "services/UpdateChecker.h"
#include "services/VersionInfo.h"

namespace {

void checkOrder(const QString& a, const QString& b)
{
    const bool lower = UpdateChecker::isVersion(a, b);
    fuzz::require(!(lower && UpdateChecker::isVersion(b, a)), "two versions are never each lower than the other");
    fuzz::require(!UpdateChecker::isVersion(a, a), "no version is lower than itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    if (const auto info = decodeVersionInfo(input))
        checkOrder(info->minimumRequired, info->latestVersion);
    // The same bytes as two version texts split at the first newline.
    const qsizetype split = input.indexOf('\n');
    const QString first = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString second = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    checkOrder(first, second);
    return 0;
}
