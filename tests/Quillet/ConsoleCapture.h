#pragma once

#include "Quillet/Console.h"

#include <QStringList>

namespace quillet::test {

// Collects the bridge's console lines while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() : m_previous(setConsoleSink([this](const QString& line) { lines << line; })) {}
    ~ConsoleCapture() { setConsoleSink(std::move(m_previous)); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    QStringList lines;

private:
    ConsoleSink m_previous;
};

} // namespace quillet::test
