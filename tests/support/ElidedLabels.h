#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace lumivast::test {

// Whether the label shows `whole` cut to its width: a leading part of it ending in "…", drawn in
// the label's own (polished) font no wider than the label.
inline ::testing::AssertionResult showsCut(QLabel& label, const QString& whole)
{
    label.ensurePolished();
    const QString shown = label.text();
    const QString ellipsis(QChar(0x2026));
    if (!shown.endsWith(ellipsis))
        return ::testing::AssertionFailure() << "shows \"" << shown.toStdString() << "\" with no ellipsis";
    if (!whole.startsWith(shown.chopped(1).trimmed()))
        return ::testing::AssertionFailure() << "\"" << shown.toStdString() << "\" is not the start of the text";
    const int drawn = label.fontMetrics().horizontalAdvance(shown);
    if (drawn > label.contentsRect().width())
        return ::testing::AssertionFailure() << "\"" << shown.toStdString() << "\" is " << drawn << " wide in a label "
                                             << label.contentsRect().width() << " wide";
    return ::testing::AssertionSuccess();
}

// The tool tip a user gets pointing at `point` of `top`: that of the widget there which takes the
// pointer, or else of its nearest parent that has one.
inline QString toolTipUnder(QWidget& top, QPoint point)
{
    QWidget* widget = top.childAt(point);
    if (!widget)
        widget = &top;
    while (widget && widget->toolTip().isEmpty() && widget != &top)
        widget = widget->parentWidget();
    return widget ? widget->toolTip() : QString();
}

} // namespace lumivast::test
