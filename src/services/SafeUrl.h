#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The one gate for addresses the app hands on or opens: only an absolute https URL with a host passes.
// Addresses from outside (the version policy file, settings) go through it before anything opens them.
namespace SafeUrl {

bool isWebUrl(const QUrl& url);
// The text as a web URL, or nullopt when it is not one (empty, relative, another scheme, no host,
// spaces or other characters a URL cannot hold).
std::optional<QUrl> parseWebUrl(const QString& text);
// Opens the address in the user's browser when it is a web URL; returns false (and opens nothing)
// otherwise or when no browser takes it.
bool openWebUrl(const QUrl& url);

} // namespace SafeUrl
