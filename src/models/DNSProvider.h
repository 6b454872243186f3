#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

// The DNS resolvers the user can choose. A small value type around a closed enumeration; its identity,
// equality, hash and stored form are the raw value ("cloudflare", …). The address and symbol are what
// the settings card shows; the tunnel only ever receives the raw value.
class DNSProvider {
    Q_GADGET
    Q_PROPERTY(QString id READ rawValue CONSTANT)
    Q_PROPERTY(QString rawValue READ rawValue CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString primaryAddress READ primaryAddress CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)

public:
    // Declaration order is the order of allCases() and of the cards on screen.
    enum Case { cloudflare, google, quad9, adguard };
    Q_ENUM(Case)

    constexpr DNSProvider(Case value = cloudflare) : m_case(value) {}

    // Exact match of a raw value; anything else, the empty string included, names no provider.
    static std::optional<DNSProvider> fromRawValue(const QString& rawValue);
    static const std::array<DNSProvider, 4>& allCases();

    Case value() const { return m_case; }
    QString rawValue() const;
    QString displayName() const;
    QString primaryAddress() const;
    QString iconName() const;

    friend constexpr bool operator==(DNSProvider a, DNSProvider b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

inline size_t qHash(DNSProvider provider, size_t seed = 0) { return qHash(provider.rawValue(), seed); }

Q_DECLARE_METATYPE(DNSProvider)
