#include "models/LocalizedText.h"

#include "models/LocalizedSourceLists.h"

#include <array>
#include <mutex>

namespace {

LocalizedTable tableFromList(std::span<const LocalizedPair> list, LocalizedTable table = {}) {
    for (const LocalizedPair& pair : list)
        table.insert(pair.key, QString::fromUtf8(pair.text));
    return table;
}

LocalizedTable buildTable(AppLanguage language) {
    const auto list = localizedSourceList(language);
    switch (language) {
    case AppLanguage::english:
    case AppLanguage::russian:
        return tableFromList(list);
    default:
        return tableFromList(list, localizedTable(AppLanguage::english));
    }
}

} // namespace

const LocalizedTable& localizedTable(AppLanguage language) {
    // One guard per language: racing first uses build a table once and all see it finished. The English
    // table has its own guard, so building another language may build it from inside its own guard.
    static std::array<std::once_flag, kAppLanguageCount> built;
    static std::array<LocalizedTable, kAppLanguageCount> tables;
    const auto i = static_cast<size_t>(language);
    std::call_once(built[i], [language, i] { tables[i] = buildTable(language); });
    return tables[i];
}

QString textFromTables(const LocalizedTable& table, const LocalizedTable& english, LocalizedKey key) {
    if (const auto it = table.constFind(key); it != table.constEnd())
        return *it;
    if (const auto it = english.constFind(key); it != english.constEnd())
        return *it;
    return rawValue(key);
}

QString localizedText(LocalizedKey key, AppLanguage language) {
    return textFromTables(localizedTable(language), localizedTable(AppLanguage::english), key);
}

QString localizedText(const QString& keyRaw, const QString& languageRaw) {
    const auto key = fromRawValue<LocalizedKey>(keyRaw);
    if (!key)
        return keyRaw;
    return localizedText(*key, currentLanguage(languageRaw));
}
