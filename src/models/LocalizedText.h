#pragma once

#include "models/AppLanguage.h"
#include "models/LocalizedKey.h"

#include <QHash>
#include <QString>

// The texts of one language, by key.
using LocalizedTable = QHash<LocalizedKey, QString>;

// The text of a key in a language: the language's table, else the English table, else the key's name.
// Safe to call from any thread at any time.
QString localizedText(LocalizedKey key, AppLanguage language);

// For callers that hold raw strings (the UI): a language that names nothing reads as English, and a key
// that names nothing comes back as given.
QString localizedText(const QString& keyRaw, const QString& languageRaw);

// The table of a language, built on first use and kept unchanged for the life of the process. English and
// Russian come from their full lists; every other language is the English table with its own texts laid over.
const LocalizedTable& localizedTable(AppLanguage language);

// The lookup itself over two given tables (the language's and the English one).
QString textFromTables(const LocalizedTable& table, const LocalizedTable& english, LocalizedKey key);
