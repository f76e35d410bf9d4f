/*
 * Holds identifier strings for Touch Bar items as inline constants, so the source files that
 * include them share one QString object per name, built from data laid out at compile time,
 * instead of each keeping its own copy.
 */
#pragma once

#include <QString>

namespace lumivast::TouchBarItemIdentifier {

inline const QString backItem = QStringLiteral("com.vantrel.ZemvoAppKit.TouchBarItem.backItem");
inline const QString forwardItem = QStringLiteral("com.vantrel.ZemvoAppKit.TouchBarItem.forwardItem");
inline const QString label = QStringLiteral("com.vantrel.ZemvoAppKit.TouchBarItem.label");
inline const QString pipItem = QStringLiteral("com.vantrel.ZemvoAppKit.TouchBarItem.pipItem");
inline const QString playItem = QStringLiteral("com.vantrel.ZemvoAppKit.TouchBarItem.playItem");
// Its own prefix, as it has always had.
inline const QString stopItem = QStringLiteral("com.vantrel.MorvelAppKit.TouchBarItem.stopItem");

} // namespace lumivast::TouchBarItemIdentifier
