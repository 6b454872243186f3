#pragma once

#include <QString>
#include <exception>

namespace platform {

// An error as the platform reports it: a domain, a code and a text for people. Thrown by awaitable
// wrappers and handed to completion handlers; `localizedDescription` is what the app shows after its
// fixed prefixes ("Connect failed: ", ...). Never put secrets into it.
struct PlatformError : std::exception {
    QString domain;
    int code = 0;
    QString localizedDescription;

    PlatformError() = default;
    PlatformError(QString domain, int code, QString description)
        : domain(std::move(domain)), code(code), localizedDescription(std::move(description)) {}

    const char* what() const noexcept override { return "platform error"; }
};

} // namespace platform
