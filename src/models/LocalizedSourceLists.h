#pragma once

#include "models/AppLanguage.h"
#include "models/LocalizedKey.h"

#include <span>

// One translated text of one language; text is UTF-8.
struct LocalizedPair {
    LocalizedKey key;
    const char* text;
};

// The fixed source list of a language, each key at most once. English and Russian hold every key.
std::span<const LocalizedPair> localizedSourceList(AppLanguage language);
