/*
 * Both calls pass straight through to the SafeUrl web-URL gate.
 */
#include "services/UrlOpener.h"

#include "services/SafeUrl.h"

bool UrlOpener::open(const QUrl& url) const { return SafeUrl::openWebUrl(url); }

bool UrlOpener::isWebUrl(const QUrl& url) const { return SafeUrl::isWebUrl(url); }
