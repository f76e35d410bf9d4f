#pragma once

#include <QList>

class QAbstractButton;
class QAbstractScrollArea;

namespace lumivast {

// What a page shown in the channel selector (or over one of its pages) puts in the selector's
// toolbar. The buttons are the page's own widgets, made once and kept by the page; the toolbar
// only arranges them and never deletes them, so a page must outlive its place in the toolbar.
// A page that overrides nothing lists no buttons and no scroll area.
class ToolbarItemProvider {
public:
    virtual ~ToolbarItemProvider() = default;

    // The centre group.
    virtual QList<QAbstractButton*> items() const { return {}; }
    virtual QList<QAbstractButton*> leftBarButtonItems() const { return {}; }
    virtual QList<QAbstractButton*> rightBarButtonItems() const { return {}; }
    // The page's scroll area, whose content margins follow the toolbar; none by default.
    virtual QAbstractScrollArea* contentScrollView() const { return nullptr; }
};

} // namespace lumivast
