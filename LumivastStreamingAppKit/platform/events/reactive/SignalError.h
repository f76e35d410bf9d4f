#pragma once

#include <QString>

#include <utility>

namespace lumivast::platform {

// Why a signal failed: a domain, a code and an optional text for people.
struct SignalError {
    SignalError(QString domain, int code, QString description = {})
        : domain(std::move(domain)), code(code), description(std::move(description))
    {
    }

    QString domain;
    int code = 0;
    QString description;

    // Without a description, the generic text the callers print for an error that carries
    // nothing but its domain and code.
    QString localizedDescription() const
    {
        if (!description.isEmpty())
            return description;
        return QStringLiteral(u"The operation couldn\u2019t be completed. (%1 error %2.)").arg(domain).arg(code);
    }

    friend bool operator==(const SignalError&, const SignalError&) = default;
};

} // namespace lumivast::platform
