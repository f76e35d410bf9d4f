#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"

#include <QWidget>

namespace lumivast {

// An empty page of a window's content: what the content shows while it has nothing else.
// Made with instantiate(), from the storyboard named after it.
class BlankPageViewController : public QWidget, public Storyboardable<BlankPageViewController> {
    Q_OBJECT
public:
    explicit BlankPageViewController(QWidget* parent = nullptr);
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BlankPageViewController)

} // namespace lumivast
